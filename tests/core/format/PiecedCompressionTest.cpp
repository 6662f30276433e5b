// The opt-in compressors' piece rule: one zlib stream whose bytes depend on the source alone,
// whichever threads deflate its pieces, and a stop heard between pieces.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/format/LibdeflateCompressor.h"
#include "core/format/PieceRule.h"
#include "core/format/PieceWorkers.h"
#include "core/format/PiecedZlibCompressor.h"
#include "core/format/RecordCompressor.h"
#include "tests/support/PieceWorkBound.h"
#include "tests/support/TestBytes.h"
#include "tests/support/ZlibOracle.h"

namespace tessor {
namespace {

using testing::RandomBytes;
using testing::TextLike;
using testing::ZlibInflated;

constexpr std::size_t kPiece = kCompressionPieceBytes;

class StringOutput final : public CompressedOutput {
 public:
  void Append(const std::uint8_t* bytes, std::size_t count) override {
    data.append(reinterpret_cast<const char*>(bytes), count);
  }
  std::string data;
};

// Text where it compresses, random bytes where it does not: blocks of every kind.
std::string Mixed(std::size_t size, unsigned seed) {
  std::string bytes = TextLike(size, seed);
  for (std::size_t at = 0; at + 4096 < size; at += 64 * 1024) {
    bytes.replace(at, 4096, RandomBytes(4096, seed + static_cast<unsigned>(at)));
  }
  return bytes;
}

enum class Codec { kPiecedZlib, kLibdeflate };

std::unique_ptr<RecordCompressor> Make(Codec codec, int level, PieceWorkers* workers) {
  if (codec == Codec::kPiecedZlib) {
    return std::make_unique<PiecedZlibCompressor>(level, workers);
  }
  return std::make_unique<LibdeflateCompressor>(level, workers);
}

// The stream of source, fed in parts of feed bytes to a compressor that takes it in pieces.
std::string Compress(RecordCompressor& compressor, const std::string& source, std::size_t feed,
                     const std::function<void()>& betweenPieces = {}) {
  StringOutput output;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.data());
  std::uint8_t* const whole = compressor.Begin(source.size());
  if (whole != nullptr) {
    std::copy(bytes, bytes + source.size(), whole);
  } else {
    for (std::size_t at = 0; at < source.size(); at += feed) {
      compressor.Take(bytes + at, std::min(feed, source.size() - at), output);
    }
  }
  compressor.Finish(output, betweenPieces);
  EXPECT_EQ(compressor.Produced(), output.data.size());
  return output.data;
}

struct RuleCase {
  const char* name;
  Codec codec;
  int level;
  std::size_t size;
};

class PieceRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PieceRuleTest, TheSameStreamForAnyNumberOfThreadsInflatesToTheSource) {
  const RuleCase& c = GetParam();
  const std::string source = Mixed(c.size, static_cast<unsigned>(c.size));
  std::optional<std::string> first;
  // The calling thread alone, then with one and three workers beside it: 1, 2 and 4 threads.
  for (const unsigned threads : {0u, 1u, 3u}) {
    std::optional<PieceWorkers> workers;
    if (threads > 0) {
      workers.emplace(threads);
    }
    const auto compressor = Make(c.codec, c.level, workers ? &*workers : nullptr);
    // Fed in parts that fall across piece boundaries, then in one call: the same stream.
    for (const std::size_t feed : {std::size_t{300} << 10, source.size() + 1}) {
      const std::string stream = Compress(*compressor, source, feed);
      if (!first) {
        first = stream;
        EXPECT_EQ(ZlibInflated(stream, source.size()), source);
      }
      EXPECT_EQ(stream, *first) << threads << " workers, fed " << feed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PieceRuleTest,
    ::testing::Values(RuleCase{"ZlibEmpty", Codec::kPiecedZlib, 6, 0},
                      RuleCase{"ZlibOneByte", Codec::kPiecedZlib, 9, 1},
                      RuleCase{"ZlibOnePieceExactly", Codec::kPiecedZlib, 6, kPiece},
                      RuleCase{"ZlibLastPieceOfOneByte", Codec::kPiecedZlib, 9, kPiece + 1},
                      RuleCase{"ZlibThreePiecesExactly", Codec::kPiecedZlib, 6, 3 * kPiece},
                      RuleCase{"ZlibFourPiecesAndSome", Codec::kPiecedZlib, 6, 4 * kPiece + 777},
                      RuleCase{"LibdeflateEmpty", Codec::kLibdeflate, 12, 0},
                      RuleCase{"LibdeflateOneByte", Codec::kLibdeflate, 6, 1},
                      RuleCase{"LibdeflateTwoPiecesExactly", Codec::kLibdeflate, 6, 2 * kPiece},
                      RuleCase{"LibdeflateLastPieceOfOneByte", Codec::kLibdeflate, 12, kPiece + 1},
                      RuleCase{"LibdeflateFourPiecesAndSome", Codec::kLibdeflate, 6,
                               4 * kPiece + 777}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(PieceRuleTest, AStreamCostsLittleMoreThanOneStreamOfTheSameLevel) {
  const std::string source = Mixed(8 * kPiece, 5);
  const auto pieced = Make(Codec::kPiecedZlib, 9, nullptr);
  const std::string stream = Compress(*pieced, source, source.size());
  const std::string oneStream = testing::ZlibLevel9(source);
  // Each joint costs an empty stored block and the end of a Huffman block: some bytes, not
  // percents. The product's own figure for a large source is in README's "Build speed".
  EXPECT_LE(stream.size(), oneStream.size() + oneStream.size() / 200);
}

struct StopCase {
  const char* name;
  Codec codec;
  int level;
};

class PieceStopTest : public ::testing::TestWithParam<StopCase> {};

// A stop heard between pieces ends the entry within about one piece's work, and the compressor
// makes its next entry as if nothing had happened.
TEST_P(PieceStopTest, AStopBetweenPiecesEndsTheEntryAndLeavesTheCompressorWhole) {
  const StopCase& c = GetParam();
  const std::string source = Mixed(8 * kPiece, 9);
  PieceWorkers workers(1);
  const auto compressor = Make(c.codec, c.level, &workers);
  struct Stop {};
  int calls = 0;
  std::chrono::steady_clock::time_point stopped{};
  const auto stopAtThird = [&] {
    if (++calls == 3) {
      stopped = std::chrono::steady_clock::now();
      throw Stop{};
    }
  };
  EXPECT_THROW(Compress(*compressor, source, source.size(), stopAtThird), Stop);
  const auto ended = std::chrono::steady_clock::now();
  // The stop comes out at once; abandoning waits only for pieces already in a worker's hands.
  EXPECT_LT(ended - stopped, testing::PieceWorkBound(kPiece));
  const std::string small = Mixed(kPiece + 5, 3);
  EXPECT_EQ(ZlibInflated(Compress(*compressor, small, 4096), small.size()), small);
}

INSTANTIATE_TEST_SUITE_P(Codecs, PieceStopTest,
                         ::testing::Values(StopCase{"PiecedZlib", Codec::kPiecedZlib, 9},
                                           StopCase{"LibdeflateSmallest", Codec::kLibdeflate, 12}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tessor
