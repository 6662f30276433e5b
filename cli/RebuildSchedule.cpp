#include "cli/RebuildSchedule.h"

#include <algorithm>
#include <utility>

namespace tessor::cli {

RebuildSchedule::RebuildSchedule(Clock::duration quietPeriod) : m_quietPeriod(quietPeriod) {}

void RebuildSchedule::Changed(const std::string& what, Clock::time_point now) {
  if (std::find(m_waiting.begin(), m_waiting.end(), what) == m_waiting.end()) {
    m_waiting.push_back(what);
  }
  // Events read late (after a build) may carry an earlier time than one already seen.
  m_lastChange = m_lastChange ? std::max(*m_lastChange, now) : now;
}

bool RebuildSchedule::BuildDue(Clock::time_point now) const {
  const std::optional<Clock::duration> left = TimeUntilDue(now);
  return left && *left == Clock::duration::zero();
}

std::optional<RebuildSchedule::Clock::duration> RebuildSchedule::TimeUntilDue(
    Clock::time_point now) const {
  if (m_building || m_waiting.empty() || !m_lastChange) {
    return std::nullopt;
  }
  const Clock::time_point due = *m_lastChange + m_quietPeriod;
  return due <= now ? Clock::duration::zero() : due - now;
}

std::vector<std::string> RebuildSchedule::StartBuild() {
  m_building = true;
  m_lastChange.reset();
  return std::exchange(m_waiting, {});
}

void RebuildSchedule::EndBuild() {
  m_building = false;
}

}  // namespace tessor::cli
