#include "core/packaging/BuildReport.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tessor {

void BuildReport::ClearReport() {
  if (m_observer != nullptr) {
    m_observer->OnReportAboutToBeCleared();
  }
  m_lines.clear();
  m_files.clear();
  m_causes.clear();
  // A line still to come for a kept place came before this clear, so it goes with the rest.
  m_kept.clear();
  if (m_observer != nullptr) {
    m_observer->OnReportCleared();
  }
}

void BuildReport::MakeRoom() {
  // Room first, so that a view told "about to add" always hears "added" too.
  if (m_lines.size() == m_lines.capacity()) {
    m_lines.reserve(std::max<std::size_t>(16, 2 * m_lines.capacity()));
  }
  if (m_files.size() == m_files.capacity()) {
    m_files.reserve(m_lines.capacity());
  }
  if (m_causes.size() == m_causes.capacity()) {
    m_causes.reserve(m_lines.capacity());
  }
}

void BuildReport::PassLinesTo(LineSink sink) {
  m_sink = std::move(sink);
  PassOn();
}

void BuildReport::PassOn() {
  if (!m_sink || !m_kept.empty()) {
    return;
  }
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    m_sink(std::move(m_lines[i]), std::move(m_files[i]), std::move(m_causes[i]));
  }
  m_lines.clear();
  m_files.clear();
  m_causes.clear();
}

void BuildReport::AppendLine(std::string line, std::string file, std::string cause) {
  if (m_sink && m_kept.empty()) {
    PassOn();
    m_sink(std::move(line), std::move(file), std::move(cause));
    return;
  }
  MakeRoom();
  const std::size_t index = m_lines.size();
  if (m_observer != nullptr) {
    m_observer->OnLinesAboutToBeAppended(index, index);
  }
  m_lines.push_back(std::move(line));
  m_files.push_back(std::move(file));
  m_causes.push_back(std::move(cause));
  if (m_observer != nullptr) {
    m_observer->OnLinesAppended(index, index);
  }
}

void BuildReport::AppendEmptyListLines() {
  AppendLine(kEmptyListLine);
  AppendLine(kEmptyListSummaryLine);
}

std::uint64_t BuildReport::Keep() {
  const std::uint64_t key = m_nextKey++;
  m_kept.push_back({key, m_lines.size()});
  return key;
}

void BuildReport::Fill(std::uint64_t place, std::string line, std::string file, std::string cause) {
  const auto kept = std::find_if(m_kept.begin(), m_kept.end(),
                                 [place](const KeptPlace& each) { return each.key == place; });
  if (kept == m_kept.end()) {
    return;  // cleared since
  }
  const std::size_t index = kept->index;
  // Places kept later at the same index come after this line, as do those further on; places
  // kept earlier there stay before it.
  for (auto later = std::next(kept); later != m_kept.end(); ++later) {
    if (later->index >= index) {
      ++later->index;
    }
  }
  for (auto earlier = m_kept.begin(); earlier != kept; ++earlier) {
    if (earlier->index > index) {
      ++earlier->index;
    }
  }
  m_kept.erase(kept);
  if (index == m_lines.size()) {
    AppendLine(std::move(line), std::move(file), std::move(cause));
    return;
  }
  MakeRoom();
  if (m_observer != nullptr) {
    m_observer->OnLineAboutToBeInserted(index);
  }
  const auto at = static_cast<std::ptrdiff_t>(index);
  m_lines.insert(m_lines.begin() + at, std::move(line));
  m_files.insert(m_files.begin() + at, std::move(file));
  m_causes.insert(m_causes.begin() + at, std::move(cause));
  if (m_observer != nullptr) {
    m_observer->OnLineInserted(index);
  }
  PassOn();
}

void BuildReport::Forget(std::uint64_t place) noexcept {
  std::erase_if(m_kept, [place](const KeptPlace& each) { return each.key == place; });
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
