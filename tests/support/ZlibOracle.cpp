#include "tests/support/ZlibOracle.h"

#include <zlib.h>

#include <stdexcept>

namespace tessor::testing {

std::string ZlibLevel9(const std::string& bytes) {
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::string whole(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(whole.data()), &length,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                9) != Z_OK) {
    throw std::runtime_error("zlib could not deflate the test's bytes");
  }
  whole.resize(length);
  return whole;
}

std::string ZlibInflated(const std::string& stream, std::size_t size) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    throw std::runtime_error("zlib could not start inflating");
  }
  // One byte of spare room shows a stream that holds more than size bytes.
  std::string bytes(size + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(bytes.data());
  z.avail_out = static_cast<uInt>(bytes.size());
  const int result = inflate(&z, Z_FINISH);
  const std::size_t produced = bytes.size() - z.avail_out;
  const bool wholeStream = z.avail_in == 0;
  inflateEnd(&z);
  if (result != Z_STREAM_END || !wholeStream || produced != size) {
    throw std::runtime_error("zlib did not inflate the stream to " + std::to_string(size) +
                             " bytes (result " + std::to_string(result) + ", " +
                             std::to_string(produced) + " bytes)");
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace tessor::testing
