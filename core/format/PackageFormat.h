#pragma once

#include <cstddef>
#include <cstdint>

// The package file layout, for its writer and its reader alike. All integers little-endian;
// sizes and counts signed 32-bit.
//
//   0    signature (0x50)
//   1    password flag: 0 = option on, 1..16 = off
//   2    MD5 digest of the password text (16 bytes)
//   18   cryptography flag: 0 = option on, 1..16 = off
//   19   fixed filler: 256 bytes, each 0..254
//   275  filler length n: 64..191
//   276  variable filler: n bytes, each 0..254
//   276+n item count (every list item, missing ones included)
// then per existing item: uncompressed size, compressed size m, m bytes of one zlib stream.
namespace tessor::package {

inline constexpr std::uint8_t kSignature = 0x50;
inline constexpr std::uint8_t kOptionOn = 0;
inline constexpr std::uint32_t kOptionOffDraws = 16;  // off values are 1 .. 16
inline constexpr std::size_t kFixedFillerLength = 256;
inline constexpr std::uint32_t kFillerByteDraws = 255;  // filler bytes are 0 .. 254
inline constexpr std::uint32_t kMinVariableFiller = 64;
inline constexpr std::uint32_t kVariableFillerDraws = 128;  // lengths are 64 .. 191
inline constexpr std::size_t kDigestLength = 16;

inline constexpr std::size_t kPasswordFlagOffset = 1;
inline constexpr std::size_t kDigestOffset = 2;
inline constexpr std::size_t kCryptographyFlagOffset = 18;
inline constexpr std::size_t kFixedFillerOffset = 19;
inline constexpr std::size_t kFillerLengthOffset = 275;
inline constexpr std::size_t kVariableFillerOffset = 276;
// Header length without the variable filler: 276 + 4 bytes of item count.
inline constexpr std::size_t kHeaderBaseLength = 280;
inline constexpr std::size_t kMinHeaderLength = kHeaderBaseLength + kMinVariableFiller;
inline constexpr std::size_t kMaxHeaderLength =
    kHeaderBaseLength + kMinVariableFiller + kVariableFillerDraws - 1;
// A record starts with its uncompressed size, then its compressed size, then the data.
inline constexpr std::size_t kUncompressedSizeOffset = 0;
inline constexpr std::size_t kCompressedSizeOffset = 4;
inline constexpr std::size_t kRecordSizesLength = 8;
// The zlib stream of no data: the smallest entry there can be.
inline constexpr std::int32_t kMinCompressedSize = 8;

}  // namespace tessor::package
