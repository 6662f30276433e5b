// The compressor table: every row's codecs make zlib streams, and a compressor is found again
// from its name and from its version text.
#include "core/format/CompressorTable.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/format/EntryDeflater.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::TextLike;

constexpr std::uint64_t kSmallLimit = 64 * 1024;

struct TextOutput final : CompressedOutput {
  void Append(const std::uint8_t* bytes, std::size_t count) override {
    text.append(reinterpret_cast<const char*>(bytes), count);
  }
  std::string text;
};

std::vector<Compressor> EveryRow() {
  std::vector<Compressor> compressors;
  for (std::size_t row = 0; row < CompressorTable::Rows().size(); ++row) {
    compressors.push_back(CompressorTable::OfRow(row));
  }
  return compressors;
}

std::string Inflated(const std::string& stream, std::size_t size) {
  std::string bytes(size + 1, '\0');  // uncompress wants room even for nothing
  uLongf length = static_cast<uLongf>(bytes.size());
  EXPECT_EQ(
      uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length,
                 reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size())),
      Z_OK);
  bytes.resize(length);
  return bytes;
}

// Under a small limit each row's sources go through both of its codecs: held whole up to the
// limit, streamed past it, handed over in pieces either way (into the room of a codec that
// holds the source whole). Every stream inflates back to its source and stays within the bound
// the cache checks records against.
TEST(CompressorTableTest, EveryRowsStreamsInflateBackWithinTheirBound) {
  const std::vector<std::string> sources = {"", "a", TextLike(kSmallLimit, 1),
                                            TextLike(kSmallLimit + 1, 2), TextLike(300000, 3)};
  for (const Compressor row : EveryRow()) {
    const Compressor compressor = row.WithLargestWholeSource(kSmallLimit);
    SCOPED_TRACE(CompressorName(compressor));
    EntryDeflater compressors(compressor);
    for (const std::string& source : sources) {
      SCOPED_TRACE(source.size());
      RecordCompressor& codec = compressors.For(source.size());
      const bool whole = codec.Begin(source.size()) != nullptr;
      EXPECT_EQ(whole, MethodFor(compressor, source.size()).wholeBuffer);
      TextOutput output;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.data());
      for (std::size_t done = 0; done < source.size(); done += 40000) {
        codec.Take(bytes + done, std::min<std::size_t>(40000, source.size() - done), output);
      }
      codec.Finish(output);
      EXPECT_TRUE(Inflated(output.text, source.size()) == source);
      EXPECT_LE(output.text.size(), LargestRecordFor(source.size(), compressor));
      EXPECT_EQ(compressors.Produced(), output.text.size());
    }
  }
}

TEST(CompressorTableTest, ACodecHoldingTheSourceWholeRefusesMoreThanAnnounced) {
  EntryDeflater compressors(Compressor::kFast);
  RecordCompressor& codec = compressors.For(4);
  ASSERT_NE(codec.Begin(4), nullptr);
  TextOutput output;
  const std::uint8_t bytes[5] = {1, 2, 3, 4, 5};
  EXPECT_THROW(codec.Take(bytes, sizeof bytes, output), EStreamError);
}

TEST(CompressorTableTest, NamesAndVersionTextsLeadBackToTheirCompressor) {
  for (const Compressor compressor : EveryRow()) {
    SCOPED_TRACE(CompressorName(compressor));
    EXPECT_EQ(CompressorNamed(CompressorName(compressor)), compressor);
    const Compressor limited = compressor.WithLargestWholeSource(kSmallLimit);
    const std::optional<Compressor> found = CompressorOfVersionText(CompressorVersionText(limited));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, limited);
    EXPECT_EQ(CompressorName(*found), std::string(CompressorName(compressor)));
  }
  EXPECT_EQ(CompressorNamesJoined("or"), "zlib, fast or smallest");
  EXPECT_EQ(CompressorNamesJoined("nor"), "zlib, fast nor smallest");
}

// A record made under another limit may be another stream: the text that keys the cache says
// the limit wherever the row holds sources whole, and only there.
TEST(CompressorTableTest, TheVersionTextChangesWithTheLimitOfARowThatHoldsSourcesWhole) {
  for (const Compressor compressor : EveryRow()) {
    SCOPED_TRACE(CompressorName(compressor));
    const Compressor limited = compressor.WithLargestWholeSource(kSmallLimit);
    const bool holdsWhole = MethodFor(compressor, 0).wholeBuffer;
    EXPECT_EQ(CompressorVersionText(limited) != CompressorVersionText(compressor), holdsWhole);
    EXPECT_EQ(limited != compressor, holdsWhole);
  }
  const std::string fast = CompressorVersionText(Compressor::kFast);
  const std::string zlib = CompressorVersionText(Compressor::kZlib);
  EXPECT_EQ(zlib, std::string("zlib ") + zlibVersion());
  EXPECT_NE(fast.find(" whole to 125829120"), std::string::npos) << fast;
  const std::string limitless = fast.substr(0, fast.rfind(' '));
  for (const std::string& other :
       {limitless + " 0125829120", limitless + " +125829120", limitless + " 125829120x",
        limitless + " ", limitless, zlib + " whole to 125829120", "fastest" + fast.substr(4),
        std::string()}) {
    EXPECT_EQ(CompressorOfVersionText(other), std::nullopt) << other;
  }
}

}  // namespace
}  // namespace tessor
