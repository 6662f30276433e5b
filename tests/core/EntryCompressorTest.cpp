/*
 * Tests compression of whole buffers and of memory streams in place, by checking the output
 * against zlib and by counting memory requests. Small helpers move between strings and buffers so
 * that results compare as bytes. The counting tests take differences of a running request counter,
 * with an empty input as the baseline, and the last test makes one chosen request fail per round.
 */
#include "core/format/EntryCompressor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "core/base/Allocation.h"
#include "core/base/Errors.h"
#include "core/base/Hex.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::RandomBytes;

std::string AsString(const CompressedBuffer& buffer) {
  // The size is passed explicitly because compressed data can hold zero bytes, at which a C string
  // would end.
  return std::string(reinterpret_cast<const char*>(buffer.bytes.get()),
                     static_cast<std::size_t>(buffer.size));
}

CompressedBuffer Compress(const std::string& input) {
  return CompressBuffer(reinterpret_cast<const std::uint8_t*>(input.data()),
                        static_cast<std::int32_t>(input.size()));
}

std::string Inflate(const std::string& compressed, std::size_t size) {
  std::string out(size, '\0');
  // On entry length is the room in out, on return the number of bytes produced. A size below the
  // original length makes uncompress fail, so callers pass the length of the input they
  // compressed.
  uLongf length = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(compressed.data()),
                       static_cast<uLong>(compressed.size())),
            Z_OK);
  out.resize(length);
  return out;
}

TEST(EntryCompressor, InitialCapacityRoundsUpToWholeSteps) {
  // The expected values fit size + size / 10 + 12, rounded up to a multiple of 256. For 222 that
  // is 222 + 22 + 12 = 256, which stays as it is; for 223 it is 257, which becomes 512.
  const std::pair<std::int32_t, std::size_t> cases[] = {
      {0, 256},
      {222, 256},
      {223, 512},
      {1000, 1280},
      {1952257619, 2147483392u},
      // From here on the sum leaves the signed 32-bit range; it must not wrap.
      {1952257620, 2147483648u},
      {2147483647, 2362232064u},
  };
  for (const auto& [size, capacity] : cases) {
    SCOPED_TRACE(size);
    EXPECT_EQ(InitialCompressionCapacity(size), capacity);
  }
}

TEST(EntryCompressor, EmptyInputGivesTheEightByteStream) {
  const CompressedBuffer out = CompressBuffer(nullptr, 0);
  // Two header bytes, two bytes for an empty final block, then the Adler-32 of no data, which is
  // 1.
  EXPECT_EQ(HexOf(AsString(out)), "78da030000000001");
}

TEST(EntryCompressor, OutputIsOneZlibStreamEndingInTheAdlerChecksum) {
  const std::string inputs[] = {"a", std::string(100000, 'x'), RandomBytes(70000, 1),
                                RandomBytes(222, 2)};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.size());
    const std::string out = AsString(Compress(input));
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(HexOf(out.substr(0, 2)), "78da");
    // The inner call with a null pointer returns Adler-32's starting value, from which the sum
    // over the input continues.
    const uLong adler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(input.data()),
                static_cast<uInt>(input.size()));
    const std::string tail = out.substr(out.size() - 4);
    // The checksum is stored with its highest byte first. Going through unsigned char keeps bytes
    // from 0x80 up from being sign-extended and spilling ones into the higher bits.
    const uLong stored = (static_cast<uLong>(static_cast<unsigned char>(tail[0])) << 24) |
                         (static_cast<uLong>(static_cast<unsigned char>(tail[1])) << 16) |
                         (static_cast<uLong>(static_cast<unsigned char>(tail[2])) << 8) |
                         static_cast<uLong>(static_cast<unsigned char>(tail[3]));
    EXPECT_EQ(stored, adler);
    EXPECT_EQ(Inflate(out, input.size()), input);
  }
}

TEST(EntryCompressor, MatchesZlibAtLevelNine) {
  // Half random and half repeated, so the comparison covers data that does not shrink as well as
  // long matches. The reference comes from the linked zlib at run time, so no compressed bytes are
  // fixed here.
  const std::string input = RandomBytes(5000, 3) + std::string(5000, 'q');
  std::string reference(compressBound(static_cast<uLong>(input.size())), '\0');
  uLongf length = static_cast<uLongf>(reference.size());
  ASSERT_EQ(
      compress2(reinterpret_cast<Bytef*>(reference.data()), &length,
                reinterpret_cast<const Bytef*>(input.data()), static_cast<uLong>(input.size()), 9),
      Z_OK);
  reference.resize(length);
  EXPECT_EQ(AsString(Compress(input)), reference);
}

// Compressing incompressible data makes exactly as many memory requests as compressing nothing:
// the output buffer is obtained once and only shrunk, never grown.
TEST(EntryCompressor, IncompressibleInputNeverGrowsTheBuffer) {
  // The counter keeps running, so a cost is the difference of two readings. An empty input gives
  // the number of requests made when no growth is needed.
  const std::uint64_t before = AllocationRequestCount();
  (void)CompressBuffer(nullptr, 0);
  const std::uint64_t emptyRequests = AllocationRequestCount() - before;

  const std::string input = RandomBytes(200000, 4);
  const std::uint64_t start = AllocationRequestCount();
  const CompressedBuffer out = Compress(input);
  EXPECT_EQ(AllocationRequestCount() - start, emptyRequests);
  // Output longer than the input shows that the data really did not compress. The upper bound,
  // 200000 + 20000 + 12 rounded up to 220160, shows that it still fitted the first buffer.
  EXPECT_GT(static_cast<std::size_t>(out.size), input.size());
  EXPECT_LT(static_cast<std::size_t>(out.size),
            InitialCompressionCapacity(static_cast<std::int32_t>(input.size())));
}

TEST(EntryCompressor, GrowsBy256BytesKeepingWhatWasWritten) {
  const std::string input = RandomBytes(3000, 5);
  const std::string expected = AsString(Compress(input));

  const std::uint64_t before = AllocationRequestCount();
  (void)CompressBuffer(nullptr, 0);
  const std::uint64_t baseRequests = AllocationRequestCount() - before;

  const std::uint64_t start = AllocationRequestCount();
  // Starting with 256 bytes forces growth, which the usual starting capacity would avoid for this
  // input.
  const CompressedBuffer grown =
      CompressBufferWithCapacity(reinterpret_cast<const std::uint8_t*>(input.data()),
                                 static_cast<std::int32_t>(input.size()), 256);
  // Taking off the empty run's requests leaves those made for growing. An output of 3011 bytes,
  // for example, needs 11 steps: 256 + 11 * 256 = 3072 holds it, while ten steps reach just 2816.
  const std::uint64_t growthSteps = AllocationRequestCount() - start - baseRequests;
  EXPECT_EQ(AsString(grown), expected);
  // Each step adds 256 bytes: k steps are exactly enough to hold the output.
  EXPECT_EQ(growthSteps, (expected.size() - 256 + 255) / 256);
}

TEST(EntryCompressor, CompressInPlaceTakesTheWholeContentWhateverThePosition) {
  const std::string input = "hello, hello, hello, package";
  MemoryStream stream;
  stream.Write(input.data(), input.size());
  // The position is at the end, so compressing from there would find no bytes; the result below
  // must still cover the whole text.
  ASSERT_EQ(stream.Position(), input.size());
  CompressInPlace(stream);
  EXPECT_EQ(stream.Position(), 0u);
  const std::string stored(reinterpret_cast<const char*>(stream.Data()), stream.Size());
  EXPECT_EQ(stored, AsString(Compress(input)));
}

TEST(EntryCompressor, CompressInPlaceOnAnEmptyStream) {
  MemoryStream stream;
  CompressInPlace(stream);
  EXPECT_EQ(HexOf(std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size())),
            "78da030000000001");
  EXPECT_EQ(stream.Position(), 0u);
}

// Fails each memory request in turn, from the first until compression gets through, and checks
// that every failure is the catalogue's and gives back all it took.
TEST(EntryCompressor, EveryOutOfMemoryPathReleasesEverything) {
  const std::string input = RandomBytes(4000, 6) + std::string(4000, 'z');
  bool succeeded = false;
  int failures = 0;
  // Each round lets k - 1 requests through and fails the next. Once k exceeds the number of
  // requests made, compression succeeds and the loop ends; the bound of 100 stops it if that does
  // not happen.
  for (std::uint64_t k = 1; !succeeded && k < 100; ++k) {
    SCOPED_TRACE(k);
    // Read before the stream exists, so the stream's own buffer has to be given back too for the
    // counts to match.
    const std::int64_t live = LiveAllocationCount();
    MemoryStream stream;
    stream.Write(input.data(), input.size());
    // A position that is neither 0 nor the end makes the later check for 0 prove that it was
    // reset.
    stream.SetPosition(17);
    // Armed after the stream is filled, so that k counts from the first request of the compression
    // itself.
    FailAllocationRequest(k);
    try {
      CompressInPlace(stream);
      succeeded = true;
    } catch (const EOutOfMemory& failure) {
      ++failures;
      EXPECT_STREQ(failure.ClassName(), "EOutOfMemory");
      EXPECT_EQ(failure.Message(), "Out of memory");
      // Compression failed: the content stays, the position is 0.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size()), input);
      EXPECT_EQ(stream.Position(), 0u);
    } catch (const EStreamError& failure) {
      ++failures;
      EXPECT_EQ(failure.Message(), "Out of memory while expanding memory stream");
      // The stream could not take the output: it is left empty.
      EXPECT_EQ(stream.Size(), 0u);
    }
    // Turns the failure off, since an armed request could otherwise hit later code. Clearing the
    // stream then frees its content before the live count is compared.
    FailAllocationRequest(0);
    stream.Clear();
    EXPECT_EQ(LiveAllocationCount(), live);
  }
  EXPECT_TRUE(succeeded);
  // The output buffer, zlib's working memory, the shrink and the stream's growth all failed once.
  EXPECT_GE(failures, 4);
}

}  // namespace
}  // namespace tessor
