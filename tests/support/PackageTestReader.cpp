/*
 * Takes a package apart from its bytes in memory: first the fixed header, then the filler and item
 * count, then records until the bytes run out. Each length is checked against what is left before
 * it is used, and a cut package returns what was read so far. The item count is kept as read and
 * not compared with the records found.
 */
#include "tests/support/PackageTestReader.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace tessor::testing {
namespace {

// Goes from the highest byte down, so the lowest address ends up least significant: bytes 00 01 00
// 00 give 256. The caller must have checked that four bytes are there.
std::int32_t Int32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

TestPackage ReadTestPackage(const std::string& bytes) {
  TestPackage package;
  // 276 is 1 + 1 + 16 + 1 + 256 + 1, up to and including the filler length.
  if (bytes.size() < 276) {
    ADD_FAILURE() << "package shorter than its fixed header: " << bytes.size();
    return package;
  }
  package.signature = static_cast<std::uint8_t>(bytes[0]);
  package.passwordFlag = static_cast<std::uint8_t>(bytes[1]);
  for (std::size_t i = 0; i < 16; ++i) {
    package.digest[i] = static_cast<std::uint8_t>(bytes[2 + i]);
  }
  package.cryptographyFlag = static_cast<std::uint8_t>(bytes[18]);
  package.fixedFiller = bytes.substr(19, 256);
  package.fillerLength = static_cast<std::uint8_t>(bytes[275]);
  package.headerLength = 280 + package.fillerLength;
  // The header is those 276 bytes, the filler and a four-byte count: a filler of 64 makes 344.
  if (bytes.size() < package.headerLength) {
    ADD_FAILURE() << "package ends inside its header";
    return package;
  }
  package.variableFiller = bytes.substr(276, package.fillerLength);
  package.itemCount = Int32At(bytes, 276 + package.fillerLength);

  std::size_t offset = package.headerLength;
  while (offset < bytes.size()) {
    if (bytes.size() - offset < 8) {
      ADD_FAILURE() << "record sizes cut at offset " << offset;
      return package;
    }
    TestRecord record;
    record.uncompressedSize = Int32At(bytes, offset);
    record.compressedSize = Int32At(bytes, offset + 4);
    offset += 8;
    // The size is compared with what is left, not added to offset first, so a huge value cannot
    // overflow the sum.
    if (record.compressedSize < 0 ||
        static_cast<std::size_t>(record.compressedSize) > bytes.size() - offset) {
      ADD_FAILURE() << "record data cut at offset " << offset;
      return package;
    }
    record.compressed = bytes.substr(offset, static_cast<std::size_t>(record.compressedSize));
    offset += static_cast<std::size_t>(record.compressedSize);

    record.content.resize(static_cast<std::size_t>(record.uncompressedSize));
    uLongf inflatedLength = static_cast<uLongf>(record.content.size());
    const int result = uncompress(reinterpret_cast<Bytef*>(record.content.data()), &inflatedLength,
                                  reinterpret_cast<const Bytef*>(record.compressed.data()),
                                  static_cast<uLong>(record.compressed.size()));
    // The length is compared too, since uncompress also succeeds when the content is shorter than
    // stated. Reading goes on after a failure, because compressedSize has already placed the next
    // record.
    if (result != Z_OK || inflatedLength != record.content.size()) {
      ADD_FAILURE() << "record " << package.records.size() << " does not inflate (" << result
                    << ")";
    }
    package.records.push_back(std::move(record));
  }
  return package;
}

}  // namespace tessor::testing
