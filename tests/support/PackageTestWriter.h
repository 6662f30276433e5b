#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tessor::testing {

// Package bytes put together straight from the layout, apart from the product's writer, so a
// reader or a checker can be given any package, well-formed or not, without a build.

// A header as a build writes it, with every field open to change.
struct TestHeaderFields {
  std::uint8_t signature = 0x50;
  std::uint8_t passwordFlag = 0;
  std::array<std::uint8_t, 16> digest{};
  std::uint8_t cryptographyFlag = 5;
  std::uint8_t fillerLength = 64;
  std::uint8_t fillerByte = 7;
  std::int32_t itemCount = 2;
};

std::string TestHeaderBytes(const TestHeaderFields& fields);
// Little-endian, as every number of the layout.
std::string Int32Bytes(std::int32_t value);
// A record's two sizes, then data as given.
std::string RecordBytes(std::int32_t uncompressedSize, const std::string& data);
// A record holding content as zlib deflates it at level 9.
std::string RecordBytes(const std::string& content);
// A record holding content in a zlib stream of stored blocks, as level 0 writes it: the same
// content as RecordBytes(content) in other bytes, as another compressor would give.
std::string StoredRecordBytes(const std::string& content);

}  // namespace tessor::testing
