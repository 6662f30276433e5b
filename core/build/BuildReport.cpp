#include "core/build/BuildReport.h"

#include <algorithm>
#include <utility>

namespace tessor {

void BuildReport::ClearReport() {
  if (m_observer != nullptr) {
    m_observer->OnReportAboutToBeCleared();
  }
  m_lines.clear();
  if (m_observer != nullptr) {
    m_observer->OnReportCleared();
  }
}

void BuildReport::AppendLine(std::string line) {
  // Room first, so that a view told "about to append" always hears "appended" too.
  if (m_lines.size() == m_lines.capacity()) {
    m_lines.reserve(std::max<std::size_t>(16, 2 * m_lines.capacity()));
  }
  const std::size_t index = m_lines.size();
  if (m_observer != nullptr) {
    m_observer->OnLinesAboutToBeAppended(index, index);
  }
  m_lines.push_back(std::move(line));
  if (m_observer != nullptr) {
    m_observer->OnLinesAppended(index, index);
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
