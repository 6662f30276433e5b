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

}  // namespace tessor::testing
