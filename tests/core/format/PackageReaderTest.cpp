/*
 * Builds broken package files in memory and checks where and how PackageReader reports the fault.
 * A table pairs the bytes of each package with the stage that must notice the fault, the offset it
 * must name and a fragment of the message. The bytes go through a MemoryByteSource into a reader,
 * and the test follows the stages in order: the constructor, the walk over the records, the header
 * check and the inflating of a record. Most expected offsets come from the same helpers that build
 * the bytes, so they move with the header's length. Inflating must also never hand out more bytes
 * than the record claims.
 */
#include "core/format/PackageReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Md5.h"
#include "core/format/PackageFormatError.h"
#include "core/io/MemoryByteSource.h"
#include "tests/support/PackageTestWriter.h"
#include "tests/support/ZlibOracle.h"

namespace tessor {
namespace {

using testing::Int32Bytes;

std::string Compressed(const std::string& content) {
  return testing::ZlibLevel9(content);
}

// A header as a build writes it, for the password "secret".
std::string Header(testing::TestHeaderFields fields) {
  // Replaces any digest the caller has set, so a case cannot vary that field through this helper.
  fields.digest = Md5Of("secret");
  return testing::TestHeaderBytes(fields);
}

// Takes the claimed uncompressed size apart from the data, so that a case can make the two
// disagree; the overload below derives both from the content.
std::string Record(std::int32_t uncompressed, const std::string& data) {
  return testing::RecordBytes(uncompressed, data);
}

std::string Record(const std::string& content) {
  return testing::RecordBytes(content);
}

// In the order a package is examined. A case must get through the earlier reading stages: a Walk
// fault must not make the constructor throw, and a HeaderCheck or Inflate fault must leave the
// walk without a problem.
enum class Stage { Open, Walk, HeaderCheck, Inflate };

struct HostileCase {
  const char* name;
  std::function<std::string()> bytes;
  Stage stage;
  std::uint64_t offset;
  const char* fragment;  // expected in the message
};

// Its 58 bytes lie between the sizes claimed falsely below, 3 and 2147483647.
const std::string kContent = "some content that compresses, some content that compresses";

void PrintTo(const HostileCase& hostile, std::ostream* out) {
  *out << hostile.name;
}

std::uint64_t FirstRecord() {
  return Header({}).size();
}

// The length must not exceed the size of the bytes, or resize would pad them with zeros instead of
// cutting.
std::string Cut(std::string bytes, std::size_t length) {
  bytes.resize(length);
  return bytes;
}

std::string Flipped(std::string bytes, std::size_t offset) {
  bytes[offset] = static_cast<char>(bytes[offset] ^ 0x20);
  return bytes;
}

// A record starts with its uncompressed size, and its compressed size follows 4 bytes later, so a
// fault in the latter is expected at FirstRecord() + 4. The item count is the header's last 4
// bytes, hence FirstRecord() - 4. FirstRecord() measures the default header, so the rows with
// another filler length give their offsets as plain numbers.
const std::vector<HostileCase>& HostileCases() {
  static const std::vector<HostileCase> cases = {
      {"EmptyFile", [] { return std::string(); }, Stage::Open, 0, "empty"},
      {"WrongSignature", [] { return Header({.signature = 'Q'}) + Record(kContent); }, Stage::Open,
       0, "signature is 0x51"},
      {"ShorterThanSmallestHeader", [] { return Cut(Header({}), 343); }, Stage::Open, 343,
       "inside the header"},
      {"CutInsideLongFiller", [] { return Cut(Header({.fillerLength = 191}), 400); }, Stage::Open,
       400, "filler length 191"},
      {"CutInsideRecordSizes", [] { return Header({}) + "abc"; }, Stage::Walk, FirstRecord(),
       "record 0 is cut"},
      {"CutInsideRecordData",
       [] {
         // Record 0 stays whole, so the walk has to get past it. The expected offset is the
         // compressed size field of record 1, not the place of the cut.
         const std::string whole = Header({}) + Record("a") + Record(kContent);
         return Cut(whole, whole.size() - 3);
       },
       Stage::Walk, FirstRecord() + Record("a").size() + 4, "record 1 is cut"},
      {"NegativeCompressedSize",
       [] { return Header({}) + Int32Bytes(5) + Int32Bytes(-1) + "12345678"; }, Stage::Walk,
       FirstRecord() + 4, "negative"},
      {"CompressedSizeOf2GiB",
       [] { return Header({}) + Int32Bytes(5) + Int32Bytes(0x7fffffff) + "12345678"; }, Stage::Walk,
       FirstRecord() + 4, "only 8 follow"},
      {"PasswordFlagOutOfRange", [] { return Header({.passwordFlag = 17}); }, Stage::HeaderCheck, 1,
       "password flag is 17"},
      {"CryptographyFlagOutOfRange", [] { return Header({.cryptographyFlag = 255}); },
       Stage::HeaderCheck, 18, "cryptography flag is 255"},
      {"FillerByte255", [] { return Header({.fillerByte = 255}); }, Stage::HeaderCheck, 19,
       "fixed filler holds the byte 255"},
      {"FillerLengthTooSmall", [] { return Header({.fillerLength = 63}) + Record("a"); },
       Stage::HeaderCheck, 275, "filler length is 63"},
      {"FillerLengthTooLarge", [] { return Header({.fillerLength = 192}); }, Stage::HeaderCheck,
       275, "filler length is 192"},
      {"ItemCountZero", [] { return Header({.itemCount = 0}); }, Stage::HeaderCheck,
       FirstRecord() - 4, "item count is 0"},
      {"MoreRecordsThanItems", [] { return Header({.itemCount = 1}) + Record("a") + Record("b"); },
       Stage::HeaderCheck, FirstRecord() - 4, "less than the 2 records"},
      {"NegativeUncompressedSize", [] { return Header({}) + Record(-4, Compressed("abcd")); },
       Stage::Inflate, FirstRecord(), "uncompressed size -4 is negative"},
      {"CompressedSizeBelowZlibMinimum", [] { return Header({}) + Record(0, "1234"); },
       Stage::Inflate, FirstRecord() + 4, "below 8"},
      {"GarbageInsteadOfZlib", [] { return Header({}) + Record(20, std::string(20, 'G')); },
       Stage::Inflate, FirstRecord(), "not valid zlib data"},
      {"ChecksumDamaged",
       [] {
         // The last byte belongs to the checksum that ends a zlib stream, so the content still
         // inflates and only the final comparison fails.
         const std::string whole = Header({}) + Record(kContent);
         return Flipped(whole, whole.size() - 1);
       },
       Stage::Inflate, FirstRecord(), "incorrect data check"},
      {"StreamCutShort",
       [] {
         // Drops exactly the 4 checksum bytes. The record's compressed size matches the shortened
         // data, so the walk finds nothing wrong and only inflating can.
         const std::string data = Compressed(kContent);
         return Header({}) +
                Record(static_cast<std::int32_t>(kContent.size()), data.substr(0, data.size() - 4));
       },
       Stage::Inflate, FirstRecord(), "the zlib stream is cut"},
      {"BytesAfterStreamEnd",
       [] {
         return Header({}) +
                Record(static_cast<std::int32_t>(kContent.size()), Compressed(kContent) + "xy");
       },
       Stage::Inflate, FirstRecord(), "ends after"},
      {"UncompressedSizeTooLarge",
       [] { return Header({}) + Record(0x7fffffff, Compressed(kContent)); }, Stage::Inflate,
       FirstRecord(), "its uncompressed size says 2147483647"},
      {"UncompressedSizeTooSmall", [] { return Header({}) + Record(3, Compressed(kContent)); },
       Stage::Inflate, FirstRecord(), "more than its uncompressed size 3"},
  };
  return cases;
}

class PackageReaderHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(PackageReaderHostileTest, NamesTheOffsetOfTheFault) {
  const HostileCase& hostile = GetParam();
  const std::string bytes = hostile.bytes();
  MemoryByteSource source(bytes);
  if (hostile.stage == Stage::Open) {
    try {
      PackageReader reader(source);
      FAIL() << "read without complaint";
    } catch (const EPackageFormatError& error) {
      EXPECT_EQ(error.Offset(), hostile.offset);
      EXPECT_NE(error.Message().find(hostile.fragment), std::string::npos) << error.Message();
    }
    return;
  }
  const PackageReader reader(source);
  if (hostile.stage == Stage::Walk) {
    ASSERT_TRUE(reader.WalkProblem().has_value());
    EXPECT_EQ(reader.WalkProblem()->offset, hostile.offset);
    EXPECT_NE(reader.WalkProblem()->message.find(hostile.fragment), std::string::npos)
        << reader.WalkProblem()->message;
    return;
  }
  EXPECT_FALSE(reader.WalkProblem().has_value());
  if (hostile.stage == Stage::HeaderCheck) {
    const std::vector<PackageProblem> problems = reader.HeaderProblems();
    ASSERT_FALSE(problems.empty());
    // Only the first problem is compared; others may follow it.
    EXPECT_EQ(problems[0].offset, hostile.offset);
    EXPECT_NE(problems[0].message.find(hostile.fragment), std::string::npos) << problems[0].message;
    return;
  }
  ASSERT_EQ(reader.Records().size(), 1u);
  // A negative claim counts as 0. Cast directly, -4 would become a huge unsigned limit and the
  // check at the end would accept any amount.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::max(reader.Records()[0].uncompressedSize, 0));
  std::uint64_t handedOut = 0;
  try {
    reader.InflateRecord(0, [&](const std::uint8_t*, std::size_t count) { handedOut += count; });
    FAIL() << "inflated without complaint";
  } catch (const EPackageFormatError& error) {
    EXPECT_EQ(error.Offset(), hostile.offset);
    EXPECT_NE(error.Message().find(hostile.fragment), std::string::npos) << error.Message();
    EXPECT_NE(error.Message().find("record 0"), std::string::npos) << error.Message();
  }
  // Bytes may already have been handed out before the fault was found, so the limit is checked
  // after the exception too.
  EXPECT_LE(handedOut, limit);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageReaderHostileTest, ::testing::ValuesIn(HostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The exception alone would not prove the limit, as it could come after the whole megabyte was
// handed out; the count in the callback rules that out.
TEST(PackageReaderTest, StopsInflatingABombAtItsClaimedSize) {
  // A megabyte of zeros compresses to about a kilobyte; the record claims 100 bytes.
  const std::string bytes = Header({}) + Record(100, Compressed(std::string(1 << 20, '\0')));
  MemoryByteSource source(bytes);
  const PackageReader reader(source);
  std::uint64_t handedOut = 0;
  EXPECT_THROW(
      reader.InflateRecord(0, [&](const std::uint8_t*, std::size_t count) { handedOut += count; }),
      EPackageFormatError);
  EXPECT_LE(handedOut, 100u);
}

}  // namespace
}  // namespace tessor
