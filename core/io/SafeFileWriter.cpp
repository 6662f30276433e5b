#include "core/io/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/base/Errors.h"
#include "core/base/FileDescriptor.h"
#include "core/io/NamelessFile.h"
#include "core/io/PathParts.h"
#include "core/io/RoomReservation.h"
#include "core/io/StaleTemporaries.h"
#include "core/io/WriteFully.h"

namespace tessor {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// Written bytes handed to the disk while the rest is still being made, so that the sync at the
// commit only waits for the last few: a package of hundreds of MiB would otherwise be written
// out all at once after its last record.
constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;
constexpr int kMaxSymlinkDepth = 40;

// A fresh name beside the target; O_EXCL makes a clash visible and we try the next one. The
// file is locked for as long as it is open, which tells a later writer that it is not stale.
int CreateTemporaryBeside(const std::string& target, std::string& chosenPath) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = TemporaryStemFor(target) + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = stem + std::to_string(counter++);
    const int descriptor = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(candidate.c_str());
        errno = error;
        return -1;
      }
      chosenPath = std::move(candidate);
      return descriptor;
    }
    if (errno != EEXIST) {
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

bool SameFile(int descriptor, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool IsNoRightToCreate(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// target names the file whose rename the sync makes last: that is the file a person knows.
void SyncFolder(const std::string& folder, const std::string& target) {
  const FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Some file systems cannot sync a folder (EINVAL); what they hold is as durable as it gets.
  if (descriptor.IsOpen() && ::fsync(descriptor.Get()) != 0 && errno != EINVAL) {
    throw StreamWriteError(errno, target);
  }
}

}  // namespace

std::string ResolveSymlinks(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < kMaxSymlinkDepth; ++depth) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return current;
    }
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096), '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) {
      return current;
    }
    target.resize(static_cast<std::size_t>(length));
    current =
        (!target.empty() && target.front() == '/') ? target : FolderOf(current) + "/" + target;
  }
  return current;  // a loop: the open below reports it
}

SafeFileWriter::SafeFileWriter(const std::string& targetPath,
                               const std::optional<std::string>& spareFolder)
    : m_targetPath(targetPath), m_resolvedPath(ResolveSymlinks(targetPath)) {
  struct stat existing {};
  if (::stat(m_resolvedPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISDIR(existing.st_mode)) {
    OpenSpecialFile();
    return;
  }
  m_lockDescriptor = ::open(m_resolvedPath.c_str(), O_RDWR | O_CLOEXEC);
  if (m_lockDescriptor < 0 && errno == ENOENT) {
    // A new file is not created before the commit, so an interrupted save (even a kill) leaves
    // no empty or partial file under the target's name; a lock file beside it keeps a second
    // writer of the same new file out meanwhile.
    LockNewTarget();
    return;
  }
  if (m_lockDescriptor < 0) {
    throw CannotCreateFile(m_targetPath, errno);
  }
  if (::flock(m_lockDescriptor, LOCK_EX | LOCK_NB) != 0 ||
      ::fstat(m_lockDescriptor, &existing) != 0) {
    FailCreating(errno);
  }
  if (!S_ISREG(existing.st_mode)) {
    m_dataDescriptor = m_lockDescriptor;  // it changed under us into something not renamable
    m_canPatch = false;
  } else {
    // Holding the target's lock, this is the one writer of it: what earlier ones left is theirs.
    RemoveStaleTemporaries(m_resolvedPath);
    m_dataDescriptor = CreateTemporaryBeside(m_resolvedPath, m_temporaryPath);
    if (m_dataDescriptor < 0 && IsNoRightToCreate(errno)) {
      // A writable file in a folder where nothing new may be made (a read-only data folder, a
      // shared folder): it can only be written in place. Built elsewhere first where that is
      // possible; otherwise a failure leaves it part-written.
      if (spareFolder && OpenSpareFile(*spareFolder)) {
        m_copyOnCommit = true;
      } else {
        m_targetChanged = true;
        if (::ftruncate(m_lockDescriptor, 0) != 0) {
          FailCreating(errno);
        }
        m_dataDescriptor = m_lockDescriptor;
      }
      m_syncOnCommit = true;
    } else if (m_dataDescriptor < 0 || ::fchmod(m_dataDescriptor, existing.st_mode & 07777) != 0) {
      FailCreating(errno);
    }
  }
  m_buffer.reserve(kBufferSize);
  NoteHeldFiles();
}

void SafeFileWriter::NoteHeldFiles() noexcept {
  for (const int descriptor : {m_lockDescriptor, m_dataDescriptor}) {
    struct stat info {};
    if (descriptor >= 0 && ::fstat(descriptor, &info) == 0 && m_heldCount < m_held.size()) {
      m_held[m_heldCount++] = {info.st_dev, info.st_ino};
    }
  }
}

bool SafeFileWriter::Holds(const struct stat& info) const noexcept {
  for (std::size_t i = 0; i < m_heldCount; ++i) {
    if (m_held[i].first == info.st_dev && m_held[i].second == info.st_ino) {
      return true;
    }
  }
  return false;
}

void SafeFileWriter::LockNewTarget() {
  const std::string lockPath = FolderOf(m_resolvedPath) + "/." + NameOf(m_resolvedPath) + ".lock";
  // A lock file left by a writer that was killed is taken over; one removed by a writer that
  // just finished is made again, so every writer locks the file the name shows.
  for (int attempt = 0; attempt < 10; ++attempt) {
    m_lockDescriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockDescriptor < 0) {
      throw CannotCreateFile(m_targetPath, errno);
    }
    if (::flock(m_lockDescriptor, LOCK_EX | LOCK_NB) != 0) {
      FailCreating(errno);
    }
    if (SameFile(m_lockDescriptor, lockPath)) {
      m_lockFilePath = lockPath;
      break;
    }
    ::close(m_lockDescriptor);
    m_lockDescriptor = -1;
  }
  if (m_lockDescriptor < 0) {
    throw CannotCreateFile(m_targetPath, EAGAIN);
  }
  RemoveStaleTemporaries(m_resolvedPath);
  m_dataDescriptor = CreateTemporaryBeside(m_resolvedPath, m_temporaryPath);
  if (m_dataDescriptor < 0) {
    FailCreating(errno);
  }
  m_buffer.reserve(kBufferSize);
  NoteHeldFiles();
}

void SafeFileWriter::OpenSpecialFile() {
  // A device is written directly: it cannot be renamed over. Write-only and non-blocking, so a
  // FIFO with no reader fails at once ("No such device or address") instead of swallowing the
  // package or waiting forever.
  m_lockDescriptor = ::open(m_resolvedPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (m_lockDescriptor < 0) {
    throw CannotCreateFile(m_targetPath, errno);
  }
  // Once a reader is there, the package is handed over at the reader's pace.
  const int flags = ::fcntl(m_lockDescriptor, F_GETFL);
  if (flags < 0 || ::fcntl(m_lockDescriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    FailCreating(errno);
  }
  m_dataDescriptor = m_lockDescriptor;
  m_canPatch = false;
  m_buffer.reserve(kBufferSize);
  NoteHeldFiles();
}

bool SafeFileWriter::OpenSpareFile(const std::string& folder) noexcept {
  m_dataDescriptor = OpenNamelessFile(folder, "tessor-spare");
  return m_dataDescriptor >= 0;
}

void SafeFileWriter::CopyOverTarget() {
  // The only moment the previous file is at stake: its room is claimed whole first, so that a
  // full disk fails the commit before a byte of it is overwritten.
  ReserveRoomFor(m_lockDescriptor, m_written, m_targetPath);
  std::vector<unsigned char> piece(std::size_t{1} << 20);
  m_targetChanged = true;
  for (std::uint64_t offset = 0; offset < m_written; offset += piece.size()) {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), m_written - offset));
    // The spare copy is the package's bytes on their way: failing to read them back fails the
    // package's write.
    if (!ReadFullyAt(m_dataDescriptor, offset, piece.data(), count)) {
      throw StreamWriteError(errno, m_targetPath);
    }
    WriteFullyAt(m_lockDescriptor, offset, piece.data(), count, m_targetPath);
  }
  if (::ftruncate(m_lockDescriptor, static_cast<off_t>(m_written)) != 0) {
    throw StreamWriteError(errno, m_targetPath);
  }
}

void SafeFileWriter::FailCreating(int error) {
  Abandon();
  throw CannotCreateFile(m_targetPath, error);
}

SafeFileWriter::~SafeFileWriter() {
  if (!m_committed) {
    Abandon();
  }
}

void SafeFileWriter::Abandon() noexcept {
  if (m_dataDescriptor >= 0 && m_dataDescriptor != m_lockDescriptor) {
    ::close(m_dataDescriptor);
  }
  m_dataDescriptor = -1;
  if (!m_temporaryPath.empty()) {
    ::unlink(m_temporaryPath.c_str());
    m_temporaryPath.clear();
  }
  ReleaseLock();
}

void SafeFileWriter::ReleaseLock() noexcept {
  if (m_lockDescriptor >= 0) {
    // Only our own lock file, and only while the name still shows it.
    if (!m_lockFilePath.empty() && SameFile(m_lockDescriptor, m_lockFilePath)) {
      ::unlink(m_lockFilePath.c_str());
    }
    m_lockFilePath.clear();
    ::close(m_lockDescriptor);
    m_lockDescriptor = -1;
  }
}

void SafeFileWriter::Flush() {
  WriteFully(m_dataDescriptor, m_buffer.data(), m_buffer.size(), m_targetPath);
  m_written += m_buffer.size();
  m_buffer.clear();
  StartWriteBack();
}

void SafeFileWriter::StartWriteBack() noexcept {
#ifdef __linux__
  // Only a file synced at the commit gains; a spare file is copied and dropped instead.
  if (m_written - m_writeBackStart < kWriteBackStep || m_copyOnCommit ||
      (m_temporaryPath.empty() && !m_syncOnCommit)) {
    return;
  }
  // Only starts the writing; the commit's fsync still decides success, so a failure here has
  // nothing to report.
  ::sync_file_range(m_dataDescriptor, static_cast<off_t>(m_writeBackStart),
                    static_cast<off_t>(m_written - m_writeBackStart), SYNC_FILE_RANGE_WRITE);
  m_writeBackStart = m_written;
#endif
}

void SafeFileWriter::Patch(std::uint64_t offset, const void* bytes, std::size_t count) {
  if (offset >= m_written) {
    std::memcpy(m_buffer.data() + (offset - m_written), bytes, count);  // still buffered
    return;
  }
  Flush();
  WriteFullyAt(m_dataDescriptor, offset, bytes, count, m_targetPath);
}

void SafeFileWriter::DropFrom(std::uint64_t offset) {
  if (offset >= m_written) {
    m_buffer.resize(static_cast<std::size_t>(offset - m_written));
    return;
  }
  m_buffer.clear();
  m_writeBackStart = std::min(m_writeBackStart, offset);
  if (::ftruncate(m_dataDescriptor, static_cast<off_t>(offset)) != 0 ||
      ::lseek(m_dataDescriptor, static_cast<off_t>(offset), SEEK_SET) < 0) {
    throw StreamWriteError(errno, m_targetPath);
  }
  m_written = offset;
}

void SafeFileWriter::Write(const void* bytes, std::size_t count) {
  if (m_buffer.size() + count <= kBufferSize) {
    const auto* begin = static_cast<const unsigned char*>(bytes);
    m_buffer.insert(m_buffer.end(), begin, begin + count);
    return;
  }
  Flush();
  if (count < kBufferSize) {
    const auto* begin = static_cast<const unsigned char*>(bytes);
    m_buffer.insert(m_buffer.end(), begin, begin + count);
  } else {
    WriteFully(m_dataDescriptor, bytes, count, m_targetPath);
    m_written += count;
    StartWriteBack();
  }
}

void SafeFileWriter::Commit() {
  Flush();
  if (m_copyOnCommit) {
    CopyOverTarget();
    if (::fsync(m_lockDescriptor) != 0) {
      throw StreamWriteError(errno, m_targetPath);
    }
    m_committed = true;
    Abandon();
    return;
  }
  if (m_temporaryPath.empty()) {
    if (m_syncOnCommit && ::fsync(m_dataDescriptor) != 0) {
      throw StreamWriteError(errno, m_targetPath);
    }
    m_committed = true;
    Abandon();
    return;
  }
  if (::fsync(m_dataDescriptor) != 0) {
    throw StreamWriteError(errno, m_targetPath);
  }
  if (::close(m_dataDescriptor) != 0) {
    m_dataDescriptor = -1;
    throw StreamWriteError(errno, m_targetPath);
  }
  m_dataDescriptor = -1;
  if (::rename(m_temporaryPath.c_str(), m_resolvedPath.c_str()) != 0) {
    throw CannotCreateFile(m_targetPath, errno);
  }
  m_temporaryPath.clear();
  m_committed = true;
  ReleaseLock();
  // The rename lives in the folder: sync it too, so that a power cut after a reported success
  // cannot bring the previous file back.
  SyncFolder(FolderOf(m_resolvedPath), m_targetPath);
}

}  // namespace tessor
