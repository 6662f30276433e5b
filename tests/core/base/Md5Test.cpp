/*
 * Checks the MD5 digest against known inputs, and that the input's length, not a NUL byte, decides
 * where digesting ends.
 */
#include "core/base/Md5.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/Hex.h"
#include "tests/support/PackageTestReader.h"

namespace tessor {
namespace {

struct DigestCase {
  const char* input;
  const char* hex;
};

// The test suite of RFC 1321.
const DigestCase kRfcCases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, MatchesTheRfcTestSuite) {
  for (const DigestCase& digestCase : kRfcCases) {
    SCOPED_TRACE(digestCase.input);
    const Md5Digest digest = Md5Of(digestCase.input);
    // The digest is raw bytes, so it is copied into a string for HexOf; the comparison is then by
    // text, in lower-case hex.
    EXPECT_EQ(HexOf(std::string(digest.begin(), digest.end())), digestCase.hex);
  }
}

TEST(Md5, DigestsEveryByteIncludingNul) {
  // The length must be given: built from the literal alone, the string would end at the NUL and
  // equal "a", the very input it has to differ from.
  const std::string withNul("a\0b", 3);
  const Md5Digest whole = Md5Of(withNul);
  const Md5Digest cut = Md5Of("a");
  EXPECT_NE(whole, cut);
}

}  // namespace
}  // namespace tessor
