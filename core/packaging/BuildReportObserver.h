#pragma once

#include <cstddef>

namespace tessor {

// Told before and after every change of a BuildReport, so a view can follow it without
// polling: each "about to" call is followed by its "done" call with the same arguments.
// Lines are given as inclusive ranges first .. last.
class BuildReportObserver {
 public:
  virtual ~BuildReportObserver() = default;

  virtual void OnLinesAboutToBeAppended(std::size_t first, std::size_t last) = 0;
  virtual void OnLinesAppended(std::size_t first, std::size_t last) = 0;
  // A line put before the last ones, at the place an item kept for its outcome.
  virtual void OnLineAboutToBeInserted(std::size_t index) = 0;
  virtual void OnLineInserted(std::size_t index) = 0;
  virtual void OnReportAboutToBeCleared() = 0;
  virtual void OnReportCleared() = 0;
};

}  // namespace tessor
