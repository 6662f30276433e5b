/*
 * Checks a scratch file that holds bytes at chosen offsets until its user reads them back. Each
 * test builds a spill from the path of a package and goes through two small helpers that turn
 * strings into the byte pointers the spill takes. Random contents come from fixed seeds, so a
 * block read from the wrong offset shows up as a mismatch. The tests cover sparse and out-of-order
 * writes, giving room back, use by several threads at once, and the error when the file cannot be
 * made.
 */
#include "core/io/SpillFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/base/Errors.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::RandomBytes;
using testing::TemporaryFolder;
using testing::WriteFileBytes;

void Write(SpillFile& spill, std::uint64_t offset, const std::string& bytes) {
  spill.WriteAt(offset, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// What lies at offset, or "<unreadable>" when ReadAt says the bytes are not all there.
std::string Read(const SpillFile& spill, std::uint64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  if (!spill.ReadAt(offset, reinterpret_cast<std::uint8_t*>(bytes.data()), count)) {
    return "<unreadable>";
  }
  return bytes;
}

TEST(SpillFile, ReadsBackWhatWasWrittenAtEachOffsetAndLeavesNoName) {
  TemporaryFolder folder;
  WriteFileBytes(folder / "other", "x");
  SpillFile spill(folder / "p.tedf");
  const std::string far = RandomBytes(5000, 1);
  const std::string near = RandomBytes(3000, 2);
  // Out of order and with a gap between, as records made ahead arrive.
  Write(spill, 100000, far);
  Write(spill, 10, near);
  EXPECT_EQ(Read(spill, 100000, far.size()), far);
  EXPECT_EQ(Read(spill, 10, near.size()), near);
  EXPECT_EQ(Read(spill, 100010, 20), far.substr(10, 20));
  // Bytes 0 to 9 were never written, but they lie before the end of the file, so they read as
  // zeros and not as a failure.
  EXPECT_EQ(Read(spill, 0, 10), std::string(10, '\0')) << "the gap before the first write";
  // The far block ends at 105000, so 5001 bytes from 100000 ask for one too many, and a partly
  // filled read counts as failed.
  EXPECT_EQ(Read(spill, 100000, far.size() + 1), "<unreadable>") << "past the end";
  // The spill is still open here, so its name has to be gone during use and not just after
  // destruction.
  EXPECT_EQ(testing::SortedNamesIn(folder.Path()), std::vector<std::string>{"other"});
}

TEST(SpillFile, ReleasedRoomDoesNotDisturbTheRestAndTakesNewBytes) {
  TemporaryFolder folder;
  SpillFile spill(folder / "p.tedf");
  const std::string first = RandomBytes(64 << 10, 3);
  const std::string second = RandomBytes(64 << 10, 4);
  Write(spill, 0, first);
  Write(spill, first.size(), second);
  spill.Release(0, first.size());
  EXPECT_EQ(Read(spill, first.size(), second.size()), second);
  const std::string again = RandomBytes(first.size(), 5);
  Write(spill, 0, again);
  EXPECT_EQ(Read(spill, 0, again.size()), again);
  EXPECT_EQ(Read(spill, first.size(), second.size()), second);
}

// On a disk with room for one batch at a time, a batch fits again only once the one before is
// given back.
TEST(SpillFile, ReleasedRoomIsFreeOnTheDisk) {
  // Two batches of 3 MiB would need 6 MiB, more than the 4 MiB here.
  testing::SmallFileSystem disk(testing::SmallFileSystemKind::kTmpfs, 4 << 20);
  if (!disk.Mounted()) {
    GTEST_SKIP() << disk.Reason();
  }
  SpillFile spill(disk / "p.tedf");
  const std::string batch = RandomBytes(3 << 20, 6);
  std::uint64_t offset = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_THROW(Write(spill, offset, batch));
    EXPECT_EQ(Read(spill, offset, batch.size()), batch);
    spill.Release(offset, batch.size());
    // Moving on to 3 and then 6 MiB keeps a round from simply overwriting the last one's room;
    // only the release can make space.
    offset += batch.size();
  }
}

TEST(SpillFile, ThreadsWriteAndReadTheirOwnOffsetsAtOnce) {
  TemporaryFolder folder;
  SpillFile spill(folder / "p.tedf");
  constexpr std::size_t kSlot = 256 << 10;
  // Sized before the threads start, so no element moves and each thread fills its own without a
  // lock.
  std::vector<std::string> read(4);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < read.size(); ++i) {
    threads.emplace_back([&, i] {
      const std::string mine = RandomBytes(kSlot, 10 + i);
      Write(spill, i * kSlot, mine);
      read[i] = Read(spill, i * kSlot, kSlot);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (unsigned i = 0; i < read.size(); ++i) {
    // Compared inside EXPECT_TRUE so that a mismatch does not print 256 KiB of random bytes.
    EXPECT_TRUE(read[i] == RandomBytes(kSlot, 10 + i)) << "slot " << i;
  }
}

TEST(SpillFile, AFolderWithNoRoomForTheFileIsACreateError) {
  TemporaryFolder folder;
  WriteFileBytes(folder / "file", "x");
  const struct {
    std::string package;
    int errorNumber;
  } cases[] = {
      {folder / "missing/p.tedf", ENOENT},
      {folder / "file/p.tedf", ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.package);
    try {
      SpillFile spill(c.package);
      ADD_FAILURE() << "made";
    } catch (const EFCreateError& failure) {
      EXPECT_NE(failure.Message().find(SystemErrorText(c.errorNumber)), std::string::npos)
          << failure.Message();
      // For "missing/p.tedf" the message must name "missing/.p.tedf.spill", the hidden file beside
      // the package.
      const std::string named = c.package.substr(0, c.package.rfind('/')) + "/.p.tedf.spill";
      EXPECT_NE(failure.Message().find(named), std::string::npos) << failure.Message();
    }
  }
}

}  // namespace
}  // namespace tessor
