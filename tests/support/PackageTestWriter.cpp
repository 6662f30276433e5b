#include "tests/support/PackageTestWriter.h"

#include "tests/support/ZlibOracle.h"

namespace tessor::testing {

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
  return Int32Bytes(uncompressedSize) + Int32Bytes(static_cast<std::int32_t>(data.size())) + data;
}

std::string RecordBytes(const std::string& content) {
  return RecordBytes(static_cast<std::int32_t>(content.size()), ZlibLevel9(content));
}

}  // namespace tessor::testing
