#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace tessor {

// What tells one state of a file from another without reading it: a file still at the same
// device and inode, with the same size and modification time, is taken to hold the same bytes.
struct SourceIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedSeconds = 0;
  long modifiedNanoseconds = 0;

  static SourceIdentity Of(const struct stat& info) noexcept;
  bool operator==(const SourceIdentity&) const = default;
};

// The identity of what path names now; nullopt when it cannot be looked at.
std::optional<SourceIdentity> CurrentIdentity(const std::string& path);

}  // namespace tessor
