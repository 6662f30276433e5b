/*
 * Runs files of several sizes through RecordMaker with one shared EntryDeflater and compares the
 * compressed bytes with a single level 9 zlib pass over the same content. Each round writes a
 * temporary file, opens it and lets a new RecordMaker fill an in-memory sink, whose size and data
 * are then checked. Of the objects that make a record, only the deflater outlives a round, so
 * state left over from one entry would spoil the next.
 */
#include "core/format/EntryDeflater.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/format/Compressor.h"
#include "core/io/ReadableFile.h"
#include "core/records/RecordMaker.h"
#include "core/source/SourcePieces.h"
#include "tests/core/records/RecordInMemory.h"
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
  std::unique_ptr<EntryDeflater> deflater = std::make_unique<EntryDeflater>();
  // The sizes sit just below, at and just above one piece; 2 * kSourcePieceBytes + 12345 bytes
  // need two full pieces and a short third.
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
    testing::TextRecordSink sink;
    testing::CountingPacing pacing;
    RecordMaker(Compressor::kZlib, nullptr, false, deflater)
        .Make(OpenRegularFileWithInfo(folder / "source"), sink, pacing);
    const std::int32_t told = sink.uncompressedSize;
    const std::string& produced = sink.data;
    EXPECT_EQ(told, static_cast<std::int32_t>(content.size()));
    // The sink is new in each round, so this holds only if Produced() counts the current entry
    // alone and not a running total.
    EXPECT_EQ(deflater->Produced(), produced.size());
    EXPECT_TRUE(produced == Deflated(content));
  }
}

}  // namespace
}  // namespace tessor
