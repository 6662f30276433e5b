// The three compressors: their names and the records each makes.
#include "core/format/Compressor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/format/EntryDeflater.h"
#include "core/format/PieceRule.h"
#include "core/format/WholeBufferDeflater.h"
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

constexpr Compressor kAll[] = {Compressor::kZlib, Compressor::kFast, Compressor::kSmallest};

std::string Inflated(const std::string& stream, std::size_t size) {
  std::string bytes(size, '\0');
  uLongf length = static_cast<uLongf>(size);
  // uncompress wants room even for nothing.
  if (size == 0) {
    bytes.resize(1);
    length = 1;
  }
  const int result =
      uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length,
                 reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
  EXPECT_EQ(result, Z_OK);
  bytes.resize(length);
  return bytes;
}

std::string ZlibStream(const std::string& bytes, int level) {
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::string stream(length, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &length,
                      reinterpret_cast<const Bytef*>(bytes.data()),
                      static_cast<uLong>(bytes.size()), level),
            Z_OK);
  stream.resize(length);
  return stream;
}

std::string LibdeflateStream(const std::string& bytes, int level) {
  WholeBufferDeflater deflater(level);
  std::string stream(WholeBufferBound(bytes.size()), '\0');
  stream.resize(deflater.Compress(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                  reinterpret_cast<std::uint8_t*>(stream.data()), stream.size()));
  return stream;
}

// The record the deflater makes of the file at path.
std::string RecordOf(const std::string& path, Compressor compressor,
                     std::unique_ptr<EntryDeflater>& deflater) {
  const std::string produced = testing::DeflatedRecordOf(path, compressor, deflater);
  EXPECT_EQ(deflater->Produced(), produced.size());
  return produced;
}

TEST(CompressorTest, NamesAreTheOnesTheCommandLineAndTheSettingUse) {
  for (const Compressor compressor : kAll) {
    EXPECT_EQ(CompressorNamed(CompressorName(compressor)), compressor);
  }
  EXPECT_STREQ(CompressorName(Compressor::kZlib), "zlib");
  EXPECT_STREQ(CompressorName(Compressor::kFast), "fast");
  EXPECT_STREQ(CompressorName(Compressor::kSmallest), "smallest");
  for (const char* other : {"", "Fast", "zlib ", "libdeflate", "9", "smallest\n"}) {
    EXPECT_EQ(CompressorNamed(other), std::nullopt) << other;
  }
}

// Sources of many sizes through one deflater per compressor, in pieces and one after another:
// each record inflates back to the source with zlib. zlib's record is the one stream a fresh
// compressor makes of the whole source at level 9; a record of fast or smallest is libdeflate's
// one stream while the source fits in one piece, and pieces joined past that. The deflater keeps
// the buffers of a source held whole for the next source while they are small (4 MiB): the sizes go
// past that and back, and a source shorter than the one before must not see what that one left.
TEST(CompressorTest, EveryRecordIsTheWholeSourcesStreamAndInflatesWithZlib) {
  testing::TemporaryFolder folder;
  const std::vector<std::string> contents = {
      "",
      "a",
      TextLike(kSourcePieceBytes - 1, 1),
      TextLike(kCompressionPieceBytes, 7),
      RandomBytes(kSourcePieceBytes, 2),
      TextLike(kSourcePieceBytes + 12345, 3),
      std::string(kSourcePieceBytes + 1, 'z'),
      // Runs of one byte: quick at every level.
      std::string(5 * kSourcePieceBytes, 'y'),
      "b",
      std::string(3 * kSourcePieceBytes + 5, 'w'),
      TextLike(1000, 6),
      "",
  };
  const struct {
    Compressor compressor;
    std::string (*reference)(const std::string&);
    std::size_t largestReferenced;  // the largest source whose record is the reference's
  } cases[] = {
      {Compressor::kZlib, [](const std::string& b) { return ZlibStream(b, 9); }, SIZE_MAX},
      {Compressor::kFast, [](const std::string& b) { return LibdeflateStream(b, 6); },
       kCompressionPieceBytes},
      {Compressor::kSmallest, [](const std::string& b) { return LibdeflateStream(b, 12); },
       kCompressionPieceBytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CompressorName(c.compressor));
    auto deflater = std::make_unique<EntryDeflater>(c.compressor);
    for (const std::string& content : contents) {
      SCOPED_TRACE(content.size());
      WriteFileBytes(folder / "source", content);
      const std::string record = RecordOf(folder / "source", c.compressor, deflater);
      if (content.size() <= c.largestReferenced) {
        EXPECT_TRUE(record == c.reference(content));
      }
      EXPECT_TRUE(Inflated(record, content.size()) == content);
      // A zlib header (deflate, 32 KiB window, check bits) whatever made it.
      ASSERT_GE(record.size(), 8u);
      EXPECT_EQ(static_cast<unsigned char>(record[0]), 0x78);
      EXPECT_EQ((static_cast<unsigned>(static_cast<unsigned char>(record[0])) * 256 +
                 static_cast<unsigned char>(record[1])) %
                    31,
                0u);
    }
  }
}

// libdeflate holds a source whole; past the compressor's limit (kLargestWholeBufferSource by
// default) a source is streamed through zlib in primed pieces instead, at a level fixed by the
// compressor, so that the size alone decides. The bytes are checked for fast on both sides of a
// small limit (sparse files of zeros: no disk, and quick to compress), the choice for every
// compressor at the default limit and at the small one.
TEST(CompressorTest, SourcesPastTheWholeBufferLimitAreStreamedThroughZlib) {
  constexpr std::uint64_t kSmallLimit = 1 << 20;
  const struct {
    Compressor compressor;
    CompressionMethod upToTheLimit;
    CompressionMethod pastIt;
  } methods[] = {
      {Compressor::kZlib, {false, 9}, {false, 9}},
      {Compressor::kFast, {true, 6}, {false, 6}},
      {Compressor::kSmallest, {true, 12}, {false, 9}},
  };
  for (const auto& m : methods) {
    SCOPED_TRACE(CompressorName(m.compressor));
    EXPECT_EQ(MethodFor(m.compressor, 0), m.upToTheLimit);
    EXPECT_EQ(MethodFor(m.compressor, kLargestWholeBufferSource), m.upToTheLimit);
    EXPECT_EQ(MethodFor(m.compressor, kLargestWholeBufferSource + 1), m.pastIt);
    EXPECT_EQ(MethodFor(m.compressor, std::uint64_t{2} << 30), m.pastIt);
    const Compressor limited = m.compressor.WithLargestWholeSource(kSmallLimit);
    EXPECT_EQ(MethodFor(limited, kSmallLimit), m.upToTheLimit);
    EXPECT_EQ(MethodFor(limited, kSmallLimit + 1), m.pastIt);
  }

  testing::TemporaryFolder folder;
  const Compressor fast = Compressor::kFast.WithLargestWholeSource(kSmallLimit);
  auto deflater = std::make_unique<EntryDeflater>(fast);
  for (const std::uint64_t size : {kSmallLimit, kSmallLimit + 1}) {
    SCOPED_TRACE(size);
    const std::string path = folder / "zeros";
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::ftruncate(file, static_cast<off_t>(size)), 0);
    ::close(file);
    const std::string zeros(size, '\0');
    const std::string record = RecordOf(path, fast, deflater);
    if (size <= kSmallLimit) {
      // Two pieces of libdeflate joined, under the header libdeflate writes at that level.
      EXPECT_TRUE(record.compare(0, 2, LibdeflateStream(zeros, 6), 0, 2) == 0);
      EXPECT_TRUE(Inflated(record, zeros.size()) == zeros);
    } else {
      EXPECT_TRUE(record == testing::ZlibPieced(zeros, 6, kCompressionPieceBytes));
    }
  }
}

}  // namespace
}  // namespace tessor
