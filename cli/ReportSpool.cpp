#include "cli/ReportSpool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/base/Errors.h"
#include "core/io/NamelessFile.h"

namespace tessor::cli {
namespace {

constexpr std::size_t kLengthBytes = 8;

void AppendFramed(std::string& to, std::string_view line) {
  char length[kLengthBytes];
  const std::uint64_t size = line.size();
  std::memcpy(length, &size, kLengthBytes);
  to.append(length, kLengthBytes);
  to.append(line);
}

// Calls each with every whole line framed in bytes; returns where the first line not whole
// there begins.
std::size_t EachFramed(std::string_view bytes,
                       const std::function<void(std::string_view line)>& each) {
  std::size_t at = 0;
  while (bytes.size() - at >= kLengthBytes) {
    std::uint64_t size = 0;
    std::memcpy(&size, bytes.data() + at, kLengthBytes);
    if (bytes.size() - at - kLengthBytes < size) {
      break;
    }
    each(bytes.substr(at + kLengthBytes, static_cast<std::size_t>(size)));
    at += kLengthBytes + static_cast<std::size_t>(size);
  }
  return at;
}

}  // namespace

ReportSpool::ReportSpool(const std::optional<std::string>& folder) {
  if (folder) {
    m_file = FileDescriptor(OpenNamelessFile(*folder, "tessor-report"));
  }
}

void ReportSpool::Add(std::string_view line) {
  AppendFramed(m_pending, line);
  ++m_count;
  if (m_pending.size() >= kPendingBytes) {
    WritePending();
  }
}

void ReportSpool::WritePending() {
  if (!m_file.IsOpen() || m_fileFull) {
    return;
  }
  std::size_t done = 0;
  while (done < m_pending.size()) {
    const ssize_t wrote = ::pwrite(m_file.Get(), m_pending.data() + done, m_pending.size() - done,
                                   static_cast<off_t>(m_written + done));
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      // A full disk: what the file holds stays good up to m_written, and from here on the lines
      // wait in memory.
      m_fileFull = true;
      return;
    }
    done += static_cast<std::size_t>(wrote);
  }
  m_written += done;
  m_pending.clear();
}

void ReportSpool::ForEach(const std::function<void(std::string_view line)>& each) const {
  if (m_written > 0) {
    const int descriptor = m_file.Get();
    std::string chunk;
    std::uint64_t offset = 0;
    while (offset < m_written) {
      const std::size_t carried = chunk.size();
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kPendingBytes, m_written - offset));
      chunk.resize(carried + want);
      const ssize_t got = descriptor < 0 ? -1
                                         : ::pread(descriptor, chunk.data() + carried, want,
                                                   static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) {
        chunk.resize(carried);
        continue;
      }
      if (got <= 0) {
        throw EReadError(kStreamReadMessage);
      }
      chunk.resize(carried + static_cast<std::size_t>(got));
      offset += static_cast<std::uint64_t>(got);
      chunk.erase(0, EachFramed(chunk, each));
    }
  }
  EachFramed(m_pending, each);
}

}  // namespace tessor::cli
