#pragma once

#include <cstddef>

namespace tessor {

// Told of every change of a BuildReport, so a view can follow it without polling.
class BuildReportObserver {
 public:
  virtual ~BuildReportObserver() = default;
  virtual void OnReportCleared() = 0;
  virtual void OnLineAppended(std::size_t index) = 0;
};

}  // namespace tessor
