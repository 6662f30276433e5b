#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/build/BuildReportObserver.h"

namespace tessor {

// The lines that tell the user what the last build did. Lines are only appended; the report is
// cleared as a whole, by a build as its first step.
class BuildReport {
 public:
  static constexpr const char* kEmptyListLine =
      "ERR: List of files to add to the package - clear...";
  static constexpr const char* kEmptyListSummaryLine = "#> errors: 1 | warnings: 0";

  void ClearReport();
  void AppendLine(std::string line);
  void AppendEmptyListLines();

  std::size_t LineCount() const noexcept { return m_lines.size(); }
  const std::string& LineAt(std::size_t index) const { return m_lines.at(index); }
  const std::vector<std::string>& Lines() const noexcept { return m_lines; }

  // The observer must outlive the report or be unset; nullptr unsets it.
  void SetObserver(BuildReportObserver* observer) noexcept { m_observer = observer; }

 private:
  std::vector<std::string> m_lines;
  BuildReportObserver* m_observer = nullptr;
};

// "#> errors: <count> | warnings: 0".
std::string SummaryLine(std::int32_t errorCount);
// "ERR: <name> ошибка с сообщением : <message>", the middle text in UTF-8.
std::string FailureLine(const std::string& failureName, const std::string& message);

}  // namespace tessor
