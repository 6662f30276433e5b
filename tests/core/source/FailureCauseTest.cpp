// A failed read or write keeps the catalogue's fixed message and carries what the system said
// and the file beside it, from the call that failed up to whoever tells a person. Each row makes
// a real failure: /dev/full refuses every byte with ENOSPC, reading /proc/self/mem at address 0
// gives EIO, a folder read as a file EISDIR; a small mounted file system fills up where the tests
// may mount one. (A failing fsync or close cannot be made on a local disk without a fault
// injector; those calls report through the same StreamWriteError.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include "core/base/Errors.h"
#include "core/base/FailureDescription.h"
#include "core/base/FileDescriptor.h"
#include "core/io/FileByteSource.h"
#include "core/io/ReadableFile.h"
#include "core/io/RoomReservation.h"
#include "core/io/SafeFileWriter.h"
#include "core/io/SpillFile.h"
#include "core/io/WriteFully.h"
#include "core/source/SourcePieces.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

constexpr const char* kProcMemory = "/proc/self/mem";

FileDescriptor OpenOrFail(const std::string& path, int flags) {
  FileDescriptor file(::open(path.c_str(), flags | O_CLOEXEC));
  EXPECT_TRUE(file.IsOpen()) << path << ": " << std::strerror(errno);
  return file;
}

struct CauseCase {
  const char* name;
  std::function<void(const std::string& folder)> fail;  // must throw
  const char* className;
  const char* message;
  int errorNumber;
  std::function<std::string(const std::string& folder)> file;
};

void ExpectCause(const CauseCase& c, const std::string& folder) {
  SCOPED_TRACE(c.name);
  try {
    c.fail(folder);
    ADD_FAILURE() << "nothing failed";
  } catch (const Exception& failure) {
    EXPECT_STREQ(failure.ClassName(), c.className);
    EXPECT_EQ(failure.Message(), c.message);  // the catalogue's text, never the cause
    EXPECT_EQ(failure.ErrorNumber(), c.errorNumber);
    EXPECT_EQ(failure.File(), c.file(folder));
    const FailureDescription told = DescribeFailure(std::current_exception());
    EXPECT_EQ(told.message, c.message);
    EXPECT_EQ(told.systemText, SystemErrorText(c.errorNumber));
    EXPECT_EQ(told.file, c.file(folder));
  }
}

std::string Fixed(const char* path) {
  return path;
}

TEST(FailureCause, EachReadAndWriteFailureKeepsTheSystemsWordsAndItsFile) {
  const std::string big = testing::RandomBytes(200000, 3);  // past the writer's buffer
  const CauseCase cases[] = {
      {"WriteFullyToAFullDevice",
       [](const std::string&) {
         const FileDescriptor full = OpenOrFail("/dev/full", O_WRONLY);
         WriteFully(full.Get(), "x", 1, "/dev/full");
       },
       "EWriteError", kStreamWriteMessage, ENOSPC,
       [](const std::string&) { return Fixed("/dev/full"); }},
      {"WriteFullyAtToAFullDevice",
       [](const std::string&) {
         const FileDescriptor full = OpenOrFail("/dev/full", O_WRONLY);
         WriteFullyAt(full.Get(), 10, "x", 1, "/dev/full");
       },
       "EWriteError", kStreamWriteMessage, ENOSPC,
       [](const std::string&) { return Fixed("/dev/full"); }},
      {"SavingThroughALinkToAFullDevice",
       [&big](const std::string& folder) {
         const std::string link = folder + "/full.tedf";
         ASSERT_EQ(::symlink("/dev/full", link.c_str()), 0);
         SafeFileWriter writer(link);
         writer.Write(big.data(), big.size());
         writer.Commit();
       },
       "EWriteError", kStreamWriteMessage, ENOSPC,
       // Named as the user gave it, not as the link resolves.
       [](const std::string& folder) { return folder + "/full.tedf"; }},
      {"ReadingAFolder",
       [](const std::string& folder) {
         const FileDescriptor opened = OpenOrFail(folder, O_RDONLY | O_DIRECTORY);
         char byte = 0;
         ReadFully(opened.Get(), &byte, 1, folder);
       },
       "EReadError", kStreamReadMessage, EISDIR, [](const std::string& folder) { return folder; }},
      {"ReadingToTheEndOfProcessMemory",
       [](const std::string&) {
         const FileDescriptor memory = OpenOrFail(kProcMemory, O_RDONLY);
         ReadToEnd(memory.Get(), 0, 1 << 20, kProcMemory);
       },
       "EReadError", kStreamReadMessage, EIO,
       [](const std::string&) { return Fixed(kProcMemory); }},
      {"ReadingAPackageAtAnOffset",
       [](const std::string&) {
         char byte = 0;
         FileByteSource(kProcMemory).ReadAt(0, &byte, 1);
       },
       "EReadError", kStreamReadMessage, EIO,
       [](const std::string&) { return Fixed(kProcMemory); }},
      {"APackageCutAfterItWasOpened",
       [](const std::string& folder) {
         const std::string path = folder + "/cut.tedf";
         testing::WriteFileBytes(path, "0123456789");
         const FileByteSource source(path);
         ASSERT_EQ(::truncate(path.c_str(), 4), 0);
         char bytes[10];
         source.ReadAt(0, bytes, sizeof bytes);
       },
       // The system sees no error in a file that ended: there are no words to add.
       "EReadError", kStreamReadMessage, 0,
       [](const std::string& folder) { return folder + "/cut.tedf"; }},
      {"ReadingASourceInPieces",
       [](const std::string&) {
         ReadSourcePieces(
             OpenRegularFileWithInfo(kProcMemory), [](std::int32_t) {},
             [](const std::uint8_t*, std::size_t, bool) {}, [] {});
       },
       "EReadError", kStreamReadMessage, EIO,
       [](const std::string&) { return Fixed(kProcMemory); }},
  };
  for (const CauseCase& c : cases) {
    testing::TemporaryFolder folder;
    ExpectCause(c, folder.Path());
  }
}

// Where the tests may mount a small file system, the real thing: a disk with no room left.
TEST(FailureCause, AFullDiskSaysSo) {
  const CauseCase cases[] = {
      {"ClaimingRoomForACopy",
       [](const std::string& disk) {
         const std::string path = disk + "/p.tedf";
         const FileDescriptor file = OpenOrFail(path, O_RDWR | O_CREAT);
         ReserveRoomFor(file.Get(), std::uint64_t{64} << 20, path);
       },
       "EWriteError", kStreamWriteMessage, ENOSPC,
       [](const std::string& disk) { return disk + "/p.tedf"; }},
      {"SavingAFile",
       [](const std::string& disk) {
         const std::string bytes = testing::RandomBytes(std::size_t{2} << 20, 4);
         SafeFileWriter writer(disk + "/p.tedf");
         writer.Write(bytes.data(), bytes.size());
         writer.Commit();
       },
       "EWriteError", kStreamWriteMessage, ENOSPC,
       [](const std::string& disk) { return disk + "/p.tedf"; }},
      {"SpillingRecords",
       [](const std::string& disk) {
         const std::string bytes = testing::RandomBytes(std::size_t{2} << 20, 5);
         SpillFile spill(disk + "/p.tedf");
         spill.WriteAt(0, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
       },
       "EWriteError", kStreamWriteMessage, ENOSPC,
       // The spill file has no name; it is named as the place it lies in.
       [](const std::string& disk) { return disk + "/.p.tedf.spill"; }},
  };
  for (const CauseCase& c : cases) {
    testing::SmallFileSystem disk(testing::SmallFileSystemKind::kTmpfs, 4 << 20);
    if (!disk.Mounted()) {
      GTEST_SKIP() << disk.Reason();
    }
    ASSERT_GT(disk.FillUp("filler"), 0u);
    ExpectCause(c, disk.Path());
  }
}

}  // namespace
}  // namespace tessor
