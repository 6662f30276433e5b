#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace tessor::testing {

// Bytes that do not compress, the same for the same seed.
inline std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(engine() & 0xFF);
  }
  return bytes;
}

}  // namespace tessor::testing
