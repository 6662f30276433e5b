#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/packaging/PathList.h"

namespace tessor::testing {

// The smallest list a build can read; tests change `paths` between two reads. Its revision
// moves whenever `paths` differs from what it was at the last call, so a build reading it sees
// every change a test makes; with tellsRevision unset it answers as a list that cannot tell.
struct VectorPathList : PathList {
  std::vector<std::string> paths;
  bool tellsRevision = true;
  mutable int pathReads = 0;  // PathAt calls so far

  VectorPathList() = default;
  explicit VectorPathList(std::vector<std::string> initial) : paths(std::move(initial)) {}

  std::int32_t Count() const override { return static_cast<std::int32_t>(paths.size()); }
  std::string PathAt(std::int32_t index) const override {
    ++pathReads;
    if (index < 0 || index >= Count()) {
      throw EStringListError(ListIndexOutOfBoundsMessage(index));
    }
    return paths[static_cast<std::size_t>(index)];
  }
  std::optional<std::uint64_t> Revision() const override {
    if (!tellsRevision) {
      return std::nullopt;
    }
    if (paths != m_seen) {
      m_seen = paths;
      ++m_revision;
    }
    return m_revision;
  }

 private:
  mutable std::vector<std::string> m_seen;
  mutable std::uint64_t m_revision = 0;
};

}  // namespace tessor::testing
