/*
 * Builds headers and records as byte strings that a test joins into a package. The record
 * functions all end in the two-argument RecordBytes, which puts the sizes before the data; they
 * differ in how they make the zlib stream.
 */
#include "tests/support/PackageTestWriter.h"

#include <algorithm>

#include "tests/support/ZlibOracle.h"

namespace tessor::testing {

// With the default fields this gives 1 + 1 + 16 + 1 + 256 + 1 + 64 + 4 = 344 bytes.
std::string TestHeaderBytes(const TestHeaderFields& fields) {
  std::string bytes(1, static_cast<char>(fields.signature));
  bytes += static_cast<char>(fields.passwordFlag);
  bytes.append(reinterpret_cast<const char*>(fields.digest.data()), fields.digest.size());
  bytes += static_cast<char>(fields.cryptographyFlag);
  bytes.append(256, static_cast<char>(fields.fillerByte));
  bytes += static_cast<char>(fields.fillerLength);
  bytes.append(fields.fillerLength, static_cast<char>(fields.fillerByte));
  return bytes + Int32Bytes(fields.itemCount);
}

std::string Int32Bytes(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
          static_cast<char>(bits >> 24)};
}

std::string RecordBytes(std::int32_t uncompressedSize, const std::string& data) {
  // The stated size is not checked against data, so a test can make a record that lies about it.
  return Int32Bytes(uncompressedSize) + Int32Bytes(static_cast<std::int32_t>(data.size())) + data;
}

std::string RecordBytes(const std::string& content) {
  return RecordBytes(static_cast<std::int32_t>(content.size()), ZlibLevel9(content));
}

std::string StoredRecordBytes(const std::string& content) {
  constexpr std::size_t kMaxBlock = 65535;
  std::string stream = {'\x78', '\x01'};
  std::size_t at = 0;
  // Runs at least once, so empty content still gets a final block of length 0. For 70000 bytes the
  // blocks hold 65535 and 4465.
  do {
    const std::size_t length = std::min(kMaxBlock, content.size() - at);
    const bool last = at + length == content.size();
    stream += static_cast<char>(last ? 1 : 0);
    stream += static_cast<char>(length & 0xFF);
    stream += static_cast<char>(length >> 8);
    stream += static_cast<char>(~length & 0xFF);
    stream += static_cast<char>((~length >> 8) & 0xFF);
    stream.append(content, at, length);
    at += length;
  } while (at < content.size());
  // Adler-32 of the content: for "a" both sums become 98, giving 0x00620062. It is stored highest
  // byte first, unlike the layout's own numbers.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const char c : content) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  const std::uint32_t adler = (b << 16) | a;
  for (int shift = 24; shift >= 0; shift -= 8) {
    stream += static_cast<char>((adler >> shift) & 0xFF);
  }
  return RecordBytes(static_cast<std::int32_t>(content.size()), stream);
}

}  // namespace tessor::testing
