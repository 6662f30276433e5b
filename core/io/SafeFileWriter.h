#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessor {

// Writes a file as a careful save does: the bytes go into a temporary file beside the target,
// which replaces the target only on Commit. A writer dropped without Commit (any failure)
// removes the temporary file, so the previous file, or no file, stays. Temporary files that
// earlier writers of the same target could not remove (killed, or their folder refused) are
// removed by the next writer once provably dead (see RemoveStaleTemporaries).
//
// An existing target is locked exclusively (flock) from construction on, so a second writer of
// the same file, or a reader that takes a shared lock, is refused while this one writes. A new
// target does not exist before Commit, whatever happens to the process; meanwhile a hidden lock
// file beside it (".<name>.lock", removed again on every path but a kill) refuses a second
// writer of the same new file. A
// symlinked target is followed to the file it names; the existing file's permission bits are
// kept; a target that exists but is not a regular file (a device, a FIFO with a reader) is
// written directly. A writable file in a folder where no new file can be made is written in
// place, as nothing else can replace it: given a spare folder, the package is first written to
// a nameless file there and copied over the target only at the commit, so that a failure or an
// interruption before then leaves the previous file whole. The copy claims the room for the
// whole new file before its first byte, so a full disk fails it with the previous file whole too
// (a crash during that copy still leaves it part-written). After the rename the folder is synced,
// so a reported success survives a power cut. A hard link to the replaced file keeps the old
// contents.
class SafeFileWriter {
 public:
  // Throws EFCreateError naming targetPath when it cannot be locked or the temporary file
  // cannot be made (missing folder, no right to write, a folder as target, held elsewhere).
  explicit SafeFileWriter(const std::string& targetPath,
                          const std::optional<std::string>& spareFolder = std::nullopt);
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;
  ~SafeFileWriter();

  // Buffered; throws EWriteError when the file stores fewer bytes than asked.
  void Write(const void* bytes, std::size_t count);
  // Bytes written so far, from the start of the file.
  std::uint64_t Offset() const noexcept { return m_written + m_buffer.size(); }
  // True when bytes already written can be overwritten (a regular file, not a device or FIFO).
  bool CanPatch() const noexcept { return m_canPatch; }
  // Overwrites count bytes at offset, which were written before; only where CanPatch. Throws
  // EWriteError.
  void Patch(std::uint64_t offset, const void* bytes, std::size_t count);
  // Drops every byte from offset on; the next write goes there. Only where CanPatch and offset
  // <= Offset(). Throws EWriteError.
  void DropFrom(std::uint64_t offset);
  // Flushes, syncs and puts the file in place; throws EWriteError or EFCreateError.
  void Commit();
  // True once the existing target itself has been changed before a successful Commit: written
  // in place (emptied when the writer began), or the commit's copy over it begun. A failure
  // then leaves the previous file part-written instead of whole.
  bool TargetChanged() const noexcept { return m_targetChanged; }
  // True when info (of a file about to be read) is the target this writer holds or the file it
  // writes: reading it could only fail on the lock or read a half-written package.
  bool Holds(const struct stat& info) const noexcept;

 private:
  void LockNewTarget();
  void OpenSpecialFile();
  void ReleaseLock() noexcept;
  [[noreturn]] void FailCreating(int error);
  void Flush();
  void StartWriteBack() noexcept;
  bool OpenSpareFile(const std::string& folder) noexcept;
  void CopyOverTarget();
  void Abandon() noexcept;
  void NoteHeldFiles() noexcept;

  std::string m_targetPath;     // as given, for messages
  std::string m_resolvedPath;   // symlinks followed
  std::string m_temporaryPath;  // empty when writing directly
  std::string m_lockFilePath;   // set while a lock file stands for a new target
  int m_lockDescriptor = -1;
  int m_dataDescriptor = -1;  // the temporary file, or the target itself when direct
  bool m_committed = false;
  bool m_syncOnCommit = false;  // written in place: sync before reporting success
  bool m_copyOnCommit = false;  // written to a spare file, copied over the target at the end
  bool m_canPatch = true;
  bool m_targetChanged = false;
  std::uint64_t m_written = 0;         // bytes that reached the file
  std::uint64_t m_writeBackStart = 0;  // bytes before this are on their way to the disk
  std::vector<unsigned char> m_buffer;
  // Device and inode of the locked target and of the file written; taken once, so asking
  // Holds for every item costs no system call.
  std::array<std::pair<dev_t, ino_t>, 2> m_held{};
  std::size_t m_heldCount = 0;
};

// Follows symlinks at the end of the path (also a dangling one) to the path they name.
std::string ResolveSymlinks(const std::string& path);

}  // namespace tessor
