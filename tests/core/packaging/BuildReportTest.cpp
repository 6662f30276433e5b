/*
 * Tests the report's fixed line texts, the order of its lines and the notices it sends as they
 * change. An observer records those notices as short strings such as "append 0..0" and checks each
 * against the report's line count. Kept places are tested with small scripts, and one table of
 * cases drives two tests: one reads the finished report, the other collects the lines through a
 * callback and expects the same order. The observer must be attached before the first change, or
 * its list of events would be short.
 */
#include "core/packaging/BuildReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/Hex.h"
#include "tests/support/PackageTestReader.h"

namespace tessor {
namespace {

// Checks that each "about to" is answered by its "done" with the same range, the report still
// holding its old lines at "about to" and its new ones at "done".
class RecordingReportObserver : public BuildReportObserver {
 public:
  explicit RecordingReportObserver(const BuildReport& report) : m_report(report) {}

  std::vector<std::string> events;

  void OnLinesAboutToBeAppended(std::size_t first, std::size_t last) override {
    EXPECT_TRUE(m_open.empty());
    // The first new index equals the old line count, which also proves that the lines are not in
    // yet.
    EXPECT_EQ(first, m_report.LineCount());
    m_open = "append " + std::to_string(first) + ".." + std::to_string(last);
    // The range includes its last index, so "append 2..2" on a report of two lines must leave
    // three.
    m_expectedCount = last + 1;
  }
  void OnLinesAppended(std::size_t first, std::size_t last) override {
    Close("append " + std::to_string(first) + ".." + std::to_string(last));
  }
  void OnLineAboutToBeInserted(std::size_t index) override {
    EXPECT_TRUE(m_open.empty());
    // Strictly less: a line that goes after the last one has to be announced as an append, not as
    // an insert.
    EXPECT_LT(index, m_report.LineCount());
    m_open = "insert " + std::to_string(index);
    m_expectedCount = m_report.LineCount() + 1;
  }
  void OnLineInserted(std::size_t index) override { Close("insert " + std::to_string(index)); }
  void OnReportAboutToBeCleared() override {
    EXPECT_TRUE(m_open.empty());
    m_open = "clear";
    m_expectedCount = 0;
  }
  void OnReportCleared() override { Close("clear"); }

  // Text still open here means that a change was announced and its "done" never came.
  ~RecordingReportObserver() override { EXPECT_TRUE(m_open.empty()); }

 private:
  // Ends the open change: the "done" must form the same text as the "about to" did, and the line
  // count must have reached the value worked out then. Emptying m_open lets the next change begin.
  void Close(const std::string& event) {
    EXPECT_EQ(m_open, event);
    EXPECT_EQ(m_report.LineCount(), m_expectedCount) << event;
    m_open.clear();
    events.push_back(event);
  }

  const BuildReport& m_report;
  // The change announced and not yet done, empty between changes, so a second "about to" inside a
  // pair is caught.
  std::string m_open;
  std::size_t m_expectedCount = 0;
};

TEST(BuildReport, LineFormers) {
  EXPECT_EQ(SummaryLine(0), "#> errors: 0 | warnings: 0");
  EXPECT_EQ(SummaryLine(3), "#> errors: 3 | warnings: 0");
  EXPECT_EQ(SummaryLine(2147483647), "#> errors: 2147483647 | warnings: 0");
  EXPECT_EQ(std::string(BuildReport::kEmptyListLine).size(), 51u);
}

TEST(BuildReport, FailureLineHoldsTheMiddleTextAsUtf8) {
  const std::string line = FailureLine("EReadError", "Stream read error");
  // "ERR: " takes 5 bytes and the class name 10, so the middle starts at byte 15; the message
  // takes the last 17. What is left is 40 bytes: 17 Cyrillic letters of two bytes each and 6 ASCII
  // characters.
  const std::string middle = line.substr(5 + 10, line.size() - 15 - 17);
  EXPECT_EQ(line.substr(0, 15), "ERR: EReadError");
  EXPECT_EQ(HexOf(middle),
            "20d0bed188d0b8d0b1d0bad0b020d18120d181d0bed0bed0b1d189d0b5d0bdd0b8d0b5d0bc203a20");
  EXPECT_EQ(line.substr(line.size() - 17), "Stream read error");
}

TEST(BuildReport, AppendsInOrderAndClearsAsAWhole) {
  BuildReport report;
  RecordingReportObserver observer(report);
  report.SetObserver(&observer);
  report.AppendLine("a");
  report.AppendLine("two\r\nlines stay one");
  // Adds two lines, the message and a summary counting one error, and each is announced as an
  // append of its own.
  report.AppendEmptyListLines();
  ASSERT_EQ(report.LineCount(), 4u);
  EXPECT_EQ(report.LineAt(1), "two\r\nlines stay one");
  EXPECT_EQ(report.LineAt(2), "ERR: List of files to add to the package - clear...");
  EXPECT_EQ(report.LineAt(3), "#> errors: 1 | warnings: 0");
  report.ClearReport();
  EXPECT_EQ(report.LineCount(), 0u);
  EXPECT_EQ(observer.events, (std::vector<std::string>{"append 0..0", "append 1..1", "append 2..2",
                                                       "append 3..3", "clear"}));
  // The observer is declared after the report and so destroyed before it; detaching it keeps the
  // report from holding a dangling pointer.
  report.SetObserver(nullptr);
}

// A kept place takes its line where it was kept, before the lines appended since, unless a
// clear came in between; places kept together fill in the order they were kept, whatever the
// order of filling.
struct KeptPlaceCase {
  const char* name;
  // Run against the report: "k<n>" keeps place n, "f<n>" fills it with "item <n>", "g<n>"
  // forgets it, "c" clears, anything else is appended as it is.
  std::vector<std::string> script;
  std::vector<std::string> lines;
  // Compared only in the test that attaches an observer.
  std::vector<std::string> events;
};

class KeptPlaceTest : public ::testing::TestWithParam<KeptPlaceCase> {};

void RunKeptPlaceScript(BuildReport& report, const std::vector<std::string>& script) {
  // Room for the digits 0 to 3; a script that uses a higher one would index past the end.
  std::vector<std::uint64_t> places(4);
  for (const std::string& step : script) {
    // Means something only for two-character steps that begin with k, f or g; for other steps the
    // value is not used. A plain line in a script must therefore not look like "k1".
    const auto n = step.size() > 1 ? static_cast<std::size_t>(step[1] - '0') : 0;
    if (step.size() == 2 && step[0] == 'k') {
      places[n] = report.Keep();
    } else if (step.size() == 2 && step[0] == 'f') {
      // Line and file carry the same digit, so "item 2" must come with "/file 2" wherever it
      // lands.
      report.Fill(places[n], "item " + step.substr(1), "/file " + step.substr(1));
    } else if (step.size() == 2 && step[0] == 'g') {
      report.Forget(places[n]);
    } else if (step == "c") {
      report.ClearReport();
    } else {
      report.AppendLine(step);
    }
  }
}

TEST_P(KeptPlaceTest, LinesLandWhereTheirPlaceWasKept) {
  BuildReport report;
  RecordingReportObserver observer(report);
  report.SetObserver(&observer);
  RunKeptPlaceScript(report, GetParam().script);
  EXPECT_EQ(report.Lines(), GetParam().lines);
  for (std::size_t i = 0; i < report.LineCount(); ++i) {
    const std::string& line = report.LineAt(i);
    // The file name is rebuilt from the text after the five characters of "item "; lines that were
    // simply appended have no file. This shows that files move along with their lines when an
    // insert shifts them.
    EXPECT_EQ(report.FileOf(i), line.rfind("item ", 0) == 0 ? "/file " + line.substr(5) : "")
        << line;
  }
  EXPECT_EQ(observer.events, GetParam().events);
  report.SetObserver(nullptr);
}

// Lines passed on as they come arrive in the order the report would have kept them, each with
// its file, and none stays behind once no place is kept. A clear cannot take back what was
// passed on, so the scripts that clear are left out.
TEST_P(KeptPlaceTest, LinesPassedOnArriveInTheSameOrder) {
  if (std::count(GetParam().script.begin(), GetParam().script.end(), "c") > 0) {
    GTEST_SKIP() << "a clear cannot take back lines passed on";
  }
  BuildReport report;
  std::vector<std::string> passed;
  std::vector<std::string> files;
  report.PassLinesTo([&](std::string line, std::string file, std::string) {
    passed.push_back(std::move(line));
    files.push_back(std::move(file));
  });
  RunKeptPlaceScript(report, GetParam().script);
  // Called once the script has filled or forgotten the places it kept, so nothing has to wait any
  // longer and the report ends up empty.
  report.PassOn();
  EXPECT_EQ(passed, GetParam().lines);
  // The size checks above do not stop the test when they fail, so the loop is bounded by both
  // vectors.
  for (std::size_t i = 0; i < passed.size() && i < files.size(); ++i) {
    const bool item = passed[i].rfind("item ", 0) == 0;
    EXPECT_EQ(files[i], item ? "/file " + passed[i].substr(5) : "") << passed[i];
  }
  EXPECT_EQ(report.LineCount(), 0u);
}

// In the last case place 1 is kept at index 0 and place 2 at index 1, after "a". Filling place 1
// inserts at 0 and pushes place 2 down to index 2, where "item 2" then goes in before "b". In the
// case before it both places are kept at index 0: "item 2" goes in first, and "item 1" is still
// inserted at 0, above it.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptPlaceTest,
    ::testing::Values(KeptPlaceCase{"NothingSinceIsAnAppend",
                                    {"a", "k1", "f1"},
                                    {"a", "item 1"},
                                    {"append 0..0", "append 1..1"}},
                      KeptPlaceCase{"LinesSinceComeAfter",
                                    {"a", "k1", "b", "d", "f1"},
                                    {"a", "item 1", "b", "d"},
                                    {"append 0..0", "append 1..1", "append 2..2", "insert 1"}},
                      KeptPlaceCase{"AClearSinceDropsIt",
                                    {"a", "k1", "c", "b", "f1", "d"},
                                    {"b", "d"},
                                    {"append 0..0", "clear", "append 0..0", "append 1..1"}},
                      KeptPlaceCase{"AForgottenPlaceTakesNoLine",
                                    {"k1", "a", "g1", "f1", "b"},
                                    {"a", "b"},
                                    {"append 0..0", "append 1..1"}},
                      KeptPlaceCase{"PlacesKeptTogetherKeepTheirOrder",
                                    {"k1", "k2", "a", "f2", "f1"},
                                    {"item 1", "item 2", "a"},
                                    {"append 0..0", "insert 0", "insert 0"}},
                      KeptPlaceCase{"APlaceKeptLaterStaysBelow",
                                    {"k1", "a", "k2", "b", "f1", "f2"},
                                    {"item 1", "a", "item 2", "b"},
                                    {"append 0..0", "append 1..1", "insert 0", "insert 2"}}),
    [](const ::testing::TestParamInfo<KeptPlaceCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tessor
