/*
 * Checks SHA-256 digests for input given in one call and in many, reusing one object to show that
 * no state leaks from one digest into the next.
 */
#include "core/base/Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/base/Hex.h"

namespace tessor {
namespace {

std::string HexOfDigest(const Sha256Digest& digest) {
  return HexOf({reinterpret_cast<const char*>(digest.data()), digest.size()});
}

// The published test vectors of SHA-256, whole and fed in uneven pieces.
TEST(Sha256, GivesThePublishedDigests) {
  const struct {
    std::string input;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  Sha256 digest;  // one object for every case: Finish starts afresh
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 20));
    digest.Update(c.input.data(), c.input.size());
    EXPECT_EQ(HexOfDigest(digest.Finish()), c.hex);
    // Step and piece use the same formula on the same position, so no byte is skipped or repeated:
    // pieces of 7, 9, 12 bytes start at 0, 7, 16. The minimum cuts the last piece to what is left.
    // Empty input skips the loop, so Finish runs there with no Update before it.
    for (std::size_t at = 0; at < c.input.size(); at += 7 + at / 3) {
      digest.Update(c.input.data() + at, std::min(c.input.size() - at, 7 + at / 3));
    }
    EXPECT_EQ(HexOfDigest(digest.Finish()), c.hex);
  }
}

}  // namespace
}  // namespace tessor
