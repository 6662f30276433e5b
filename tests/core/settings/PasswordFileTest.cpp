/*
 * Checks that a password file's bytes lose one final LF or CRLF and are not cut at 32 characters.
 */
#include "core/settings/PasswordFile.h"

#include <gtest/gtest.h>

#include <string>

namespace tessor {
namespace {

TEST(PasswordFile, TheFilesBytesLoseOneLineEndAndNothingElse) {
  EXPECT_EQ(PasswordFromFileBytes(std::string(40, 'z') + "\n"), std::string(40, 'z'));
  EXPECT_EQ(PasswordFromFileBytes("a\r\n\r\n"), "a\r\n");
  // The explicit lengths keep the NUL inside the strings.
  EXPECT_EQ(PasswordFromFileBytes(std::string("a\0b\n", 4)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace tessor
