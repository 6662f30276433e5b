#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/FileDescriptor.h"

namespace tessor::cli {

// The report lines of a build, kept aside until the build has ended and they are printed: in a
// file no name leads to, so a list of millions of missing files costs a few pages of memory
// however long its report grows. Where no such file can be made, or writing it fails, the lines
// wait in memory instead; none is lost either way.
class ReportSpool {
 public:
  // folder: where the file goes; nullopt keeps every line in memory.
  explicit ReportSpool(const std::optional<std::string>& folder);

  void Add(std::string_view line);
  std::size_t Count() const noexcept { return m_count; }
  // Calls each with every line, in the order they were added. Throws EReadError when the file
  // cannot be read back.
  void ForEach(const std::function<void(std::string_view line)>& each) const;

 private:
  // Written out once this many bytes wait, and only while the file takes them.
  static constexpr std::size_t kPendingBytes = std::size_t{1} << 20;
  void WritePending();

  FileDescriptor m_file;
  bool m_fileFull = false;      // a write failed: the rest waits in memory
  std::uint64_t m_written = 0;  // bytes in the file, lines whole
  std::string m_pending;        // lines not in the file, each after its length
  std::size_t m_count = 0;
};

}  // namespace tessor::cli
