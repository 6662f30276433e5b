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

// Text-like bytes, the same for the same seed: compressible, but not trivially.
inline std::string TextLike(std::size_t size, unsigned seed) {
  static const char* const kWords[] = {"texture ", "mesh ", "sound ",  "level ",
                                       "\n",       "0x1f ", "shader ", "atlas "};
  std::string text;
  unsigned state = seed;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += kWords[(state >> 16) % 8];
  }
  text.resize(size);
  return text;
}

}  // namespace tessor::testing
