#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Md5.h"
#include "core/format/PackageFormat.h"

namespace tessor {

// The header fields as they stand in the file, unchecked.
struct PackageHeader {
  std::uint8_t signature = 0;
  std::uint8_t passwordFlag = 0;
  Md5Digest digest{};
  std::uint8_t cryptographyFlag = 0;
  std::string fixedFiller;
  std::uint8_t fillerLength = 0;
  std::string variableFiller;
  std::int32_t itemCount = 0;
  std::uint64_t length = 0;  // where the first record begins
};

// Where one record lies; the sizes as stored, unchecked.
struct RecordLocation {
  std::uint64_t offset = 0;  // of the record's uncompressed size field
  std::int32_t uncompressedSize = 0;
  std::int32_t compressedSize = 0;

  std::uint64_t DataOffset() const noexcept { return offset + package::kRecordSizesLength; }
  std::uint64_t EndOffset() const noexcept {
    return DataOffset() + static_cast<std::uint64_t>(compressedSize);
  }
};

// One thing wrong with a package, at the byte where it shows.
struct PackageProblem {
  std::uint64_t offset = 0;
  std::string message;

  // "offset <n>: <message>".
  std::string Text() const { return "offset " + std::to_string(offset) + ": " + message; }
};

}  // namespace tessor
