#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tessor::cli {

// When `tessor-pak watch` rebuilds: once changes have settled, never two builds at once, and
// one more after a build during which something changed. It is told what happened and when,
// and answers whether a build is due; it reads no clock and touches no file, so any sequence of
// events can be played to it.
class RebuildSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  // quietPeriod: how long after the last change a build waits, so that a save of many files,
  // or an editor's write-then-rename, gives one build.
  explicit RebuildSchedule(Clock::duration quietPeriod);

  // Something watched changed at now: what is named the way the line of the build tells it.
  void Changed(const std::string& what, Clock::time_point now);

  // True when changes wait, the last came at least the quiet period before now, and no build
  // runs.
  bool BuildDue(Clock::time_point now) const;
  // How long from now until BuildDue turns true if nothing else happens; nullopt while nothing
  // waits or a build runs (only an event or the build's end can change that).
  std::optional<Clock::duration> TimeUntilDue(Clock::time_point now) const;

  // A build begins; returns the changes it covers, each once in the order first told, and
  // forgets them: changes told from now on wait for the next build.
  std::vector<std::string> StartBuild();
  void EndBuild();
  bool Building() const noexcept { return m_building; }

 private:
  Clock::duration m_quietPeriod;
  std::vector<std::string> m_waiting;
  std::optional<Clock::time_point> m_lastChange;
  bool m_building = false;
};

}  // namespace tessor::cli
