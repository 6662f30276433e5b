#include "core/BuildReport.h"

#include <utility>

namespace tessor {

void BuildReport::ClearReport() {
  m_lines.clear();
  if (m_observer != nullptr) {
    m_observer->OnReportCleared();
  }
}

void BuildReport::AppendLine(std::string line) {
  m_lines.push_back(std::move(line));
  if (m_observer != nullptr) {
    m_observer->OnLineAppended(m_lines.size() - 1);
  }
}

void BuildReport::AppendEmptyListLines() {
  AppendLine(kEmptyListLine);
  AppendLine(kEmptyListSummaryLine);
}

std::string SummaryLine(std::int32_t errorCount) {
  return "#> errors: " + std::to_string(errorCount) + " | warnings: 0";
}

std::string FailureLine(const std::string& failureName, const std::string& message) {
  // The middle text ("error with message") is Russian by design; the source and the
  // system's text encoding are UTF-8.
  return "ERR: " + failureName + " ошибка с сообщением : " + message;
}

}  // namespace tessor
