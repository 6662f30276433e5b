#include "core/BuildReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/PackageTestReader.h"

namespace tessor {
namespace {

class RecordingReportObserver : public BuildReportObserver {
 public:
  std::vector<std::string> events;
  void OnReportCleared() override { events.push_back("cleared"); }
  void OnLineAppended(std::size_t index) override {
    events.push_back("appended " + std::to_string(index));
  }
};

TEST(BuildReport, LineFormers) {
  EXPECT_EQ(SummaryLine(0), "#> errors: 0 | warnings: 0");
  EXPECT_EQ(SummaryLine(3), "#> errors: 3 | warnings: 0");
  EXPECT_EQ(SummaryLine(2147483647), "#> errors: 2147483647 | warnings: 0");
  EXPECT_EQ(std::string(BuildReport::kEmptyListLine).size(), 51u);
}

TEST(BuildReport, FailureLineHoldsTheMiddleTextAsUtf8) {
  const std::string line = FailureLine("EReadError", "Stream read error");
  const std::string middle = line.substr(5 + 10, line.size() - 15 - 17);
  EXPECT_EQ(line.substr(0, 15), "ERR: EReadError");
  EXPECT_EQ(testing::HexOf(middle),
            "20d0bed188d0b8d0b1d0bad0b020d18120d181d0bed0bed0b1d189d0b5d0bdd0b8d0b5d0bc203a20");
  EXPECT_EQ(line.substr(line.size() - 17), "Stream read error");
}

TEST(BuildReport, AppendsInOrderAndClearsAsAWhole) {
  BuildReport report;
  RecordingReportObserver observer;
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
  EXPECT_EQ(observer.events, (std::vector<std::string>{"appended 0", "appended 1", "appended 2",
                                                       "appended 3", "cleared"}));
}

}  // namespace
}  // namespace tessor
