// How every source is opened and read: only regular files pass, whether or not the caller looked
// first, and a source read into a room of the caller's lands there whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/io/ReadableFile.h"
#include "core/source/SourcePieces.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::RandomBytes;
using testing::WriteFileBytes;

// A caller that looked at a path and found a regular file skips the look before opening; what is
// there when it opens still decides, so a name pointed meanwhile at a FIFO (which must not hang
// the open), a folder or a device is refused as it is without the earlier look.
TEST(SourceOpeningTest, OnlyARegularFilePassesWhateverTheCallerSawBefore) {
  testing::TemporaryFolder folder;
  WriteFileBytes(folder / "file", "bytes");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((folder / "folder").c_str(), 0700), 0);
  const struct {
    std::string path;
    const char* refusal;  // nullptr: opens
  } cases[] = {
      {folder / "file", nullptr},
      {folder / "fifo", "Not a regular file"},
      {folder / "folder", "Is a directory"},
      {"/dev/null", "Not a regular file"},
      {folder / "missing", "No such file or directory"},
  };
  for (const EarlierLook earlier : {EarlierLook::kNone, EarlierLook::kRegularFile}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path + (earlier == EarlierLook::kNone ? "" : " after a look"));
      if (c.refusal == nullptr) {
        const OpenedFile opened = OpenRegularFileWithInfo(c.path, ReadLock::kShared, earlier);
        EXPECT_TRUE(S_ISREG(opened.info.st_mode));
        EXPECT_EQ(opened.info.st_size, 5);
        continue;
      }
      try {
        OpenRegularFileWithInfo(c.path, ReadLock::kShared, earlier);
        ADD_FAILURE() << "opened";
      } catch (const EFOpenError& error) {
        EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
      }
    }
  }
}

// Pieces read into the caller's room arrive in place, in order, as the file's bytes; without a
// room they come through the reader's own buffer with the same bytes.
TEST(SourceOpeningTest, ASourceReadIntoARoomLandsThereInPieces) {
  testing::TemporaryFolder folder;
  const std::string content = RandomBytes(2 * kSourcePieceBytes + 777, 7);
  WriteFileBytes(folder / "source", content);
  for (const bool withRoom : {true, false}) {
    SCOPED_TRACE(withRoom ? "room" : "no room");
    std::vector<std::uint8_t> room;
    std::string seen;
    std::vector<std::size_t> pieces;
    int betweenPieces = 0;
    bool allInPlace = true;
    const auto onPiece = [&](const std::uint8_t* bytes, std::size_t count, bool last) {
      EXPECT_EQ(last, seen.size() + count == content.size());
      if (withRoom && bytes != room.data() + seen.size()) {
        allInPlace = false;
      }
      seen.append(reinterpret_cast<const char*>(bytes), count);
      pieces.push_back(count);
    };
    const OpenedFile source = OpenRegularFileWithInfo(folder / "source");
    SourceIdentity identity;
    if (withRoom) {
      SourcePieceReader reader(source);
      EXPECT_EQ(static_cast<std::size_t>(reader.Size()), content.size());
      room.resize(static_cast<std::size_t>(reader.Size()));
      while (!reader.AtEnd()) {
        const std::span<const std::uint8_t> piece = reader.NextInto(room.data());
        onPiece(piece.data(), piece.size(), reader.AtEnd());
        ++betweenPieces;
      }
      identity = reader.Identity();
    } else {
      identity = ReadSourcePieces(
          source,
          [&](std::int32_t size) { EXPECT_EQ(static_cast<std::size_t>(size), content.size()); },
          onPiece, [&] { ++betweenPieces; });
    }
    EXPECT_TRUE(seen == content);
    EXPECT_TRUE(allInPlace);
    if (withRoom) {
      EXPECT_TRUE(std::string(room.begin(), room.end()) == content);
    }
    EXPECT_EQ(pieces, (std::vector<std::size_t>{kSourcePieceBytes, kSourcePieceBytes, 777}));
    EXPECT_EQ(betweenPieces, 3);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "source").c_str(), &info), 0);
    EXPECT_TRUE(identity == SourceIdentity::Of(info));
  }
}

}  // namespace
}  // namespace tessor
