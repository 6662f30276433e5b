#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessor::testing {

// A reader written apart from the product code, straight from the layout, so that the writer is
// checked against a second reading of the format rather than against itself.
struct TestRecord {
  std::int32_t uncompressedSize = 0;
  std::int32_t compressedSize = 0;
  std::string compressed;  // the entry data as stored
  std::string content;     // inflated
};

struct TestPackage {
  std::uint8_t signature = 0;
  std::uint8_t passwordFlag = 0;
  std::array<std::uint8_t, 16> digest{};
  std::uint8_t cryptographyFlag = 0;
  std::string fixedFiller;
  std::uint8_t fillerLength = 0;
  std::string variableFiller;
  std::int32_t itemCount = 0;
  std::size_t headerLength = 0;
  std::vector<TestRecord> records;
};

// Parses the whole file; fails the calling test (ADD_FAILURE) and stops at anything that does
// not follow the layout, including a record that does not inflate to its stated size.
TestPackage ReadTestPackage(const std::string& bytes);

}  // namespace tessor::testing
