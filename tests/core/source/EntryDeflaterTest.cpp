/*
 * Drives DeflateSourceFile over files of several sizes with one EntryDeflater and checks that the
 * output joins up to the bytes of a single level 9 zlib pass. One callback records the announced
 * size, another gathers the compressed bytes in order, and the last does nothing here. The
 * deflater lives outside the loop, so each entry after the first starts from a used state.
 */
#include "core/format/EntryDeflater.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/ReadableFile.h"
#include "core/source/SourceDeflation.h"
#include "core/source/SourcePieces.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"
#include "tests/support/ZlibOracle.h"

namespace tessor {
namespace {

using testing::RandomBytes;
using testing::TextLike;
using testing::WriteFileBytes;

std::string Deflated(const std::string& bytes) {
  return testing::ZlibLevel9(bytes);
}

// Deflating a file in pieces with one state reused across entries gives the very bytes of a
// fresh state deflating the whole file at once.
TEST(EntryDeflater, PiecesAndReuseGiveTheBytesOfOneWholeDeflate) {
  testing::TemporaryFolder folder;
  EntryDeflater deflater;
  const std::vector<std::string> contents = {
      "",
      "a",
      TextLike(kSourcePieceBytes - 1, 1),
      RandomBytes(kSourcePieceBytes, 2),
      TextLike(kSourcePieceBytes + 1, 3),
      RandomBytes(2 * kSourcePieceBytes + 12345, 4),
      std::string(2 * kSourcePieceBytes, 'z'),
  };
  for (const std::string& content : contents) {
    SCOPED_TRACE(content.size());
    WriteFileBytes(folder / "source", content);
    std::string produced;
    // No file has this size, so a size callback that never ran cannot pass the check below.
    std::int32_t told = -1;
    DeflateSourceFile(
        OpenRegularFileWithInfo(folder / "source"), deflater,
        [&](std::int32_t size) { told = size; },
        [&](const std::uint8_t* bytes, std::size_t count) {
          produced.append(reinterpret_cast<const char*>(bytes), count);
        },
        [] {});
    EXPECT_EQ(told, static_cast<std::int32_t>(content.size()));
    // Since produced starts empty in each round, the deflater's count must start again with each
    // entry.
    EXPECT_EQ(deflater.Produced(), produced.size());
    EXPECT_TRUE(produced == Deflated(content));
  }
}

}  // namespace
}  // namespace tessor
