/*
 * Checks the wording of the build report's lines, then how a report tells its observer about
 * changes. The recording observer notes each announced change with the line count it should lead
 * to, and compares both when the completion call arrives. The events it has completed then show
 * the order in which the changes were made.
 */
#include "core/build/BuildReport.h"

#include <gtest/gtest.h>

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
    // New lines go at the end, so the first index equals the count before the append.
    EXPECT_EQ(first, m_report.LineCount());
    m_open = "append " + std::to_string(first) + ".." + std::to_string(last);
    // The range includes last: appending 2..2 to a report of two lines must leave three.
    m_expectedCount = last + 1;
  }
  void OnLinesAppended(std::size_t first, std::size_t last) override {
    Close("append " + std::to_string(first) + ".." + std::to_string(last));
  }
  void OnLineAboutToBeInserted(std::size_t index) override {
    EXPECT_TRUE(m_open.empty());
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

  ~RecordingReportObserver() override { EXPECT_TRUE(m_open.empty()); }

 private:
  // Both texts are built alike, so another kind, another range or a completion with nothing open
  // shows up as a string mismatch. Emptying m_open lets the next announcement pass its own check.
  void Close(const std::string& event) {
    EXPECT_EQ(m_open, event);
    EXPECT_EQ(m_report.LineCount(), m_expectedCount) << event;
    m_open.clear();
    events.push_back(event);
  }

  const BuildReport& m_report;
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
  // Skips "ERR: " (5 bytes) and the class name (10) and leaves off the message (17), so just the
  // joining text is compared, byte for byte.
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
  report.AppendEmptyListLines();
  ASSERT_EQ(report.LineCount(), 4u);
  EXPECT_EQ(report.LineAt(1), "two\r\nlines stay one");
  EXPECT_EQ(report.LineAt(2), "ERR: List of files to add to the package - clear...");
  EXPECT_EQ(report.LineAt(3), "#> errors: 1 | warnings: 0");
  report.ClearReport();
  EXPECT_EQ(report.LineCount(), 0u);
  // AppendEmptyListLines announces its two lines one at a time, hence 2..2 and 3..3 instead of
  // 2..3.
  EXPECT_EQ(observer.events, (std::vector<std::string>{"append 0..0", "append 1..1", "append 2..2",
                                                       "append 3..3", "clear"}));
  // The observer was declared after the report and is destroyed first, so it is detached while
  // both still exist.
  report.SetObserver(nullptr);
}

}  // namespace
}  // namespace tessor
