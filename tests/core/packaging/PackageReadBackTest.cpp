// The reader against the builder's own packages, checked field by field with the tests' reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/base/Md5.h"
#include "core/base/RandomGenerator.h"
#include "core/format/PackageReader.h"
#include "core/io/MemoryByteSource.h"
#include "core/packaging/BuildReport.h"
#include "core/packaging/PackageBuild.h"
#include "tests/core/packaging/ScriptedBuildHost.h"
#include "tests/core/packaging/VectorPathList.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::TemporaryFolder;
using testing::WriteFileBytes;

// Gathers one record's inflated content by appending each piece the reader hands to the callback,
// in order. The count is passed along, so zero bytes inside a piece are kept, and a record without
// content gives an empty string.
std::string Inflated(const PackageReader& reader, std::size_t index) {
  std::string content;
  reader.InflateRecord(index, [&](const std::uint8_t* bytes, std::size_t count) {
    content.append(reinterpret_cast<const char*>(bytes), count);
  });
  return content;
}

TEST(PackageReadBack, TheReaderFindsWhatTheBuilderWrote) {
  TemporaryFolder folder;
  std::string big;
  for (unsigned i = 0; i < 300000; ++i) {
    // The product reaches about 2.38 billion, which fits 32 unsigned bits but not a signed int,
    // hence the unsigned operands. The values cycle through 0 to 250: i = 1 gives 138, i = 2 gives
    // 25.
    big += static_cast<char>((i * 7919u) % 251u);  // spans several inflate pieces
  }
  const std::vector<std::pair<std::string, std::string>> files = {
      {"empty.bin", ""}, {"text.txt", "hello, package\n"}, {"big.bin", big}};
  std::vector<std::string> paths;
  for (const auto& [name, content] : files) {
    WriteFileBytes(folder / name, content);
    paths.push_back(folder / name);
  }
  // The list becomes empty.bin, missing, text.txt, big.bin, text.txt: five items, of which the
  // missing one accounts for the single error and leaves no record.
  paths.insert(paths.begin() + 1, folder / "missing");
  paths.push_back(folder / "text.txt");  // listed twice: two identical records
  testing::VectorPathList list(paths);
  BuildReport report;
  testing::ScriptedBuildHost host;
  host.packagePath = folder / "out.tedf";
  host.usePassword = true;
  host.password = "pass word";
  // With a fixed seed, whatever the build draws from the generator is the same on every run.
  RandomGenerator generator(RandomGenerator::FixedSeed(42));
  RunScripted(list, report, host, generator);
  ASSERT_EQ(report.Lines().back(), "#> errors: 1 | warnings: 0");

  const std::string bytes = testing::ReadFileBytes(folder / "out.tedf");
  const testing::TestPackage expected = testing::ReadTestPackage(bytes);
  MemoryByteSource source(bytes);
  const PackageReader reader(source);

  const PackageHeader& header = reader.Header();
  EXPECT_EQ(header.passwordFlag, 0);
  EXPECT_GE(header.cryptographyFlag, 1);
  EXPECT_EQ(header.digest, Md5Of("pass word"));
  EXPECT_EQ(header.fillerLength, expected.fillerLength);
  EXPECT_EQ(header.fixedFiller, expected.fixedFiller);
  EXPECT_EQ(header.variableFiller, expected.variableFiller);
  EXPECT_EQ(header.length, expected.headerLength);
  // Counts the listed paths, the missing one included, so it is one more than the number of
  // records.
  EXPECT_EQ(header.itemCount, 5);
  EXPECT_FALSE(reader.WalkProblem().has_value());
  EXPECT_TRUE(reader.HeaderProblems().empty());

  const std::vector<std::string> contents = {"", "hello, package\n", big, "hello, package\n"};
  // Stops the test on a mismatch, since the loop below indexes the records by position.
  ASSERT_EQ(reader.Records().size(), contents.size());
  // The first record must start right after the header, and each later one where the record before
  // it ends.
  std::uint64_t offset = header.length;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    const RecordLocation& record = reader.Records()[i];
    EXPECT_EQ(record.offset, offset);
    EXPECT_EQ(record.uncompressedSize, static_cast<std::int32_t>(contents[i].size()));
    EXPECT_EQ(record.compressedSize, expected.records[i].compressedSize);
    EXPECT_EQ(Inflated(reader, i), contents[i]);
    offset = record.EndOffset();
  }
  // The last record ends exactly at the end of the package, so no bytes trail it.
  EXPECT_EQ(offset, bytes.size());
}

}  // namespace
}  // namespace tessor
