#pragma once

#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/PathList.h"

namespace tessor::testing {

// The smallest list a build can read; tests change `paths` between two reads.
struct VectorPathList : PathList {
  std::vector<std::string> paths;

  VectorPathList() = default;
  explicit VectorPathList(std::vector<std::string> initial) : paths(std::move(initial)) {}

  std::int32_t Count() const override { return static_cast<std::int32_t>(paths.size()); }
  std::string PathAt(std::int32_t index) const override {
    if (index < 0 || index >= Count()) {
      throw EStringListError(ListIndexOutOfBoundsMessage(index));
    }
    return paths[static_cast<std::size_t>(index)];
  }
};

}  // namespace tessor::testing
