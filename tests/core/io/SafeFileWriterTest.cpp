#include "core/io/SafeFileWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/base/Errors.h"
#include "core/base/FileDescriptor.h"
#include "tests/support/EndedProcess.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"
#include "tests/support/UnprivilegedRun.h"

namespace tessor {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

void WriteWhole(const std::string& path, const std::string& bytes) {
  SafeFileWriter writer(path);
  writer.Write(bytes.data(), bytes.size());
  writer.Commit();
}

std::size_t EntriesIn(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++count;
  }
  return count;
}

TEST(SafeFileWriter, CreatesReplacesAndLeavesNothingElse) {
  testing::TemporaryFolder folder;
  const std::string target = folder / "file";
  WriteWhole(target, "first");
  EXPECT_EQ(ReadFileBytes(target), "first");
  // Larger than the write buffer, in pieces of both kinds.
  const std::string big(200000, 'x');
  {
    SafeFileWriter writer(target);
    writer.Write("head", 4);
    writer.Write(big.data(), big.size());
    writer.Write("tail", 4);
    writer.Commit();
  }
  EXPECT_EQ(ReadFileBytes(target), "head" + big + "tail");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

// Bytes are handed to the disk every few MiB while the file is still being written; cutting the
// file back below what was handed over and writing on must still leave exactly what was written.
TEST(SafeFileWriter, AFileOfManyMegabytesCutBackAndWrittenOnHoldsWhatWasWritten) {
  testing::TemporaryFolder folder;
  const std::string target = folder / "file";
  const std::string first = testing::RandomBytes(20u << 20, 1);
  const std::string then = testing::RandomBytes(12u << 20, 2);
  const std::size_t kept = (9u << 20) + 5;
  {
    SafeFileWriter writer(target);
    for (std::size_t done = 0; done < first.size(); done += 1u << 20) {
      writer.Write(first.data() + done, 1u << 20);
    }
    writer.DropFrom(kept);
    writer.Write(then.data(), 100);  // buffered
    writer.Write(then.data() + 100, then.size() - 100);
    writer.Commit();
  }
  EXPECT_TRUE(ReadFileBytes(target) == first.substr(0, kept) + then);
}

TEST(SafeFileWriter, AWriterDroppedWithoutCommitKeepsThePreviousFile) {
  testing::TemporaryFolder folder;
  const std::string target = folder / "file";
  WriteFileBytes(target, "previous");
  {
    SafeFileWriter writer(target);
    writer.Write("half", 4);
  }
  EXPECT_EQ(ReadFileBytes(target), "previous");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST(SafeFileWriter, AWriterDroppedWithoutCommitLeavesNoNewFile) {
  testing::TemporaryFolder folder;
  { SafeFileWriter writer(folder / "new"); }
  EXPECT_EQ(EntriesIn(folder.Path()), 0u);
}

TEST(SafeFileWriter, KeepsPermissionBitsOfTheReplacedFile) {
  testing::TemporaryFolder folder;
  const std::string target = folder / "file";
  WriteFileBytes(target, "previous");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  WriteWhole(target, "next");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(SafeFileWriter, WritesThroughASymlinkToTheFileItNames) {
  testing::TemporaryFolder folder;
  std::filesystem::create_directory(folder / "real");
  const std::string real = folder / "real/file";
  WriteFileBytes(real, "previous");
  std::filesystem::create_symlink("real/file", folder / "link");
  WriteWhole(folder / "link", "next");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link"));
  EXPECT_EQ(ReadFileBytes(real), "next");
}

TEST(SafeFileWriter, ADanglingSymlinkCreatesItsTarget) {
  testing::TemporaryFolder folder;
  std::filesystem::create_symlink("made", folder / "link");
  WriteWhole(folder / "link", "new");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link"));
  EXPECT_EQ(ReadFileBytes(folder / "made"), "new");
}

TEST(SafeFileWriter, ADeviceIsWrittenDirectlyNotReplaced) {
  WriteWhole("/dev/null", "discarded");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// With no reader a FIFO would take the package into nowhere, or, once full, block forever.
TEST(SafeFileWriter, AFifoWithoutAReaderIsRefusedAtOnce) {
  testing::TemporaryFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  try {
    SafeFileWriter writer(fifo);
    ADD_FAILURE() << "a FIFO without a reader was opened";
  } catch (const EFCreateError& failure) {
    EXPECT_EQ(failure.Message(), "Cannot create file \"" + fifo + "\". No such device or address");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(SafeFileWriter, AFifoWithAReaderGetsEveryByte) {
  testing::TemporaryFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  WriteWhole(fifo, "through the pipe");
  char buffer[64] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 16);
  EXPECT_EQ(std::string(buffer), "through the pipe");
  ::close(reader);
}

TEST(SafeFileWriter, ASecondWriterOfTheSameFileIsRefused) {
  testing::TemporaryFolder folder;
  const std::string target = folder / "file";
  SafeFileWriter first(target);
  try {
    SafeFileWriter second(target);
    ADD_FAILURE() << "second writer admitted";
  } catch (const EFCreateError& failure) {
    EXPECT_EQ(failure.Message(),
              "Cannot create file \"" + target + "\". Resource temporarily unavailable");
  }
  first.Write("ok", 2);
  first.Commit();
  EXPECT_EQ(ReadFileBytes(target), "ok");
}

// A file in a folder that takes no new file is built in a spare file and copied over at the
// commit. On a really full file system, a new file larger than the room the previous one owns
// must fail before the copy's first byte, leaving the previous file byte for byte; one that fits
// in that room is still written. tmpfs sets the room aside; ext2 cannot, and its free room is
// checked instead.
class FullDisk : public ::testing::TestWithParam<testing::SmallFileSystemKind> {};

TEST_P(FullDisk, AtTheFinalCopyThePreviousFileStaysWhole) {
  const std::string previous = testing::RandomBytes(1 << 20, 7);
  const struct {
    const char* name;
    std::string next;
    bool fits;
  } cases[] = {
      {"LargerThanThePreviousFile", testing::RandomBytes(3 << 20, 8), false},
      {"SmallerThanThePreviousFile", testing::RandomBytes(1 << 19, 9), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SmallFileSystem disk(GetParam(), 8 << 20);
    if (!disk.Mounted()) {
      GTEST_SKIP() << disk.Reason();
    }
    testing::TemporaryFolder spare;
    ASSERT_EQ(::chmod(spare.Path().c_str(), 0777), 0);
    // Root's folder: an unprivileged writer may change the file but make nothing beside it.
    const std::string shared = disk / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    const std::string target = shared + "/p.tedf";
    WriteFileBytes(target, previous);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    ASSERT_GT(disk.FillUp("filler"), 0u);

    const std::string problem = testing::RunUnprivileged([&]() -> std::string {
      SafeFileWriter writer(target, spare.Path());
      writer.Write(c.next.data(), c.next.size());
      try {
        writer.Commit();
        return c.fits ? "" : "committed on a full disk";
      } catch (const EWriteError&) {
        return c.fits ? "EWriteError, though the file fits in its own room" : "";
      }
    });
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(ReadFileBytes(target) == (c.fits ? c.next : previous))
        << "the file holds " << ReadFileBytes(target).size() << " bytes, not the "
        << (c.fits ? "new" : "previous") << " ones";
    EXPECT_EQ(EntriesIn(shared), 1u);
    EXPECT_EQ(EntriesIn(spare.Path()), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FullDisk,
                         ::testing::Values(testing::SmallFileSystemKind::kTmpfs,
                                           testing::SmallFileSystemKind::kExt2),
                         [](const ::testing::TestParamInfo<testing::SmallFileSystemKind>& info) {
                           return info.param == testing::SmallFileSystemKind::kTmpfs ? "Tmpfs"
                                                                                     : "Ext2";
                         });

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A writer removes the temporary files earlier writers of its target left, but only those whose
// writer is provably gone: its process has ended (or is this one) and nobody holds its lock.
TEST(SafeFileWriter, RemovesOnlyTheTemporaryFilesOfWritersProvablyGone) {
  const std::string ended = std::to_string(testing::EndedProcess());
  const std::string parent = std::to_string(::getppid());  // alive, and not this process
  const std::string self = std::to_string(::getpid());
  const struct {
    const char* name;
    std::string file;
    bool locked;  // a live writer holds it
    bool removed;
  } cases[] = {
      {"EndedProcess", ".p.tedf.tmp-" + ended + "-0", false, true},
      {"ThisProcessUnlocked", ".p.tedf.tmp-" + self + "-7", false, true},
      {"EndedProcessStillLocked", ".p.tedf.tmp-" + ended + "-1", true, false},
      {"ThisProcessLocked", ".p.tedf.tmp-" + self + "-8", true, false},
      {"LiveProcess", ".p.tedf.tmp-" + parent + "-0", false, false},
      {"AnotherTarget", ".q.tedf.tmp-" + ended + "-0", false, false},
      {"NotAWritersName", ".p.tedf.tmp-" + ended, false, false},
      {"NotANumber", ".p.tedf.tmp-x" + ended + "-0", false, false},
  };
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "replacing a file" : "making a new file");
    testing::TemporaryFolder folder;
    const std::string target = folder / "p.tedf";
    if (existing) {
      WriteFileBytes(target, "previous");
    }
    std::vector<FileDescriptor> locks;
    std::set<std::string> expected = {"p.tedf"};
    for (const auto& c : cases) {
      WriteFileBytes(folder / c.file, "left behind");
      if (c.locked) {
        locks.emplace_back(::open((folder / c.file).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(locks.back().Get(), LOCK_EX | LOCK_NB), 0);
      }
      if (!c.removed) {
        expected.insert(c.file);
      }
    }
    WriteWhole(target, "next");
    EXPECT_EQ(NamesIn(folder.Path()), expected);
    EXPECT_EQ(ReadFileBytes(target), "next");
  }
}

// A folder that turns read-only while a file is written keeps the writer from removing its
// temporary file; the next writer of the same file in the same program, once the folder is
// writable again, removes it (run without root's rights, which would ignore the folder's mode).
TEST(SafeFileWriter, ATemporaryFileAFolderKeptIsRemovedByTheNextWriter) {
  testing::TemporaryFolder base;
  ASSERT_EQ(::chmod(base.Path().c_str(), 0755), 0);
  const std::string folder = base / "shared";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(folder.c_str(), testing::kUnprivilegedId, testing::kUnprivilegedId), 0);
  }
  const std::string target = folder + "/p.tedf";
  const std::string problem = testing::RunUnprivileged([&]() -> std::string {
    {
      SafeFileWriter writer(target);
      writer.Write("cut short", 9);
      if (::chmod(folder.c_str(), 0555) != 0) {
        return "could not make the folder read-only";
      }
    }  // dropped: its temporary file cannot be removed
    if (::chmod(folder.c_str(), 0755) != 0) {
      return "could not make the folder writable again";
    }
    if (EntriesIn(folder) != 2) {  // the temporary file and the lock file
      return "the folder did not keep the temporary file";
    }
    WriteWhole(target, "whole");
    return EntriesIn(folder) == 1 ? "" : "a stale file stayed";
  });
  EXPECT_EQ(problem, "");
  EXPECT_EQ(ReadFileBytes(target), "whole");
}

}  // namespace
}  // namespace tessor
