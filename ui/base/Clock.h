#pragma once

#include <chrono>
#include <functional>

namespace tessor::ui {

// The window reads time on one clock, the steady one the builds below it read: type-ahead's
// pauses and the report's pacing are spans between its time points. Where a test moves time
// by hand instead of waiting for it (type-ahead), "now" comes from a Clock it can replace.
using SteadyTime = std::chrono::steady_clock::time_point;
using Clock = std::function<SteadyTime()>;

// The real steady clock.
inline Clock SteadyClock() {
  return [] { return std::chrono::steady_clock::now(); };
}

}  // namespace tessor::ui
