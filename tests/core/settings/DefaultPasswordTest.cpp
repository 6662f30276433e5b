/*
 * Checks how the password file's path follows from two folder strings, how the file's bytes become
 * a password, and which failures are errors. The path cases only compare strings, while the others
 * put real files in a temporary folder and read them back. A missing file is a normal state and
 * yields no password, but a path that holds something unreadable as a password file throws.
 */
#include "core/settings/DefaultPassword.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "core/base/Errors.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

TEST(DefaultPasswordTest, PathFollowsTheConfigurationFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"/x/conf", "/home/u", "/x/conf/tessor/default-password"},
      {nullptr, "/home/u", "/home/u/.config/tessor/default-password"},
      {"", "/home/u", "/home/u/.config/tessor/default-password"},
      {"relative/conf", "/home/u", "/home/u/.config/tessor/default-password"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
  };
  for (const Case& c : cases) {
    // Building a std::string from a null pointer is undefined, so unset values are replaced before
    // they reach the trace text.
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(DefaultPasswordPath(c.xdg, c.home), c.path);
  }
}

TEST(DefaultPasswordTest, FileTextLosesOneLineEndAndIsCutAfter32Characters) {
  const std::string long40(40, 'p');
  const std::string exact32(32, 'q');
  std::string cyrillic33;  // 33 two-byte characters
  for (int i = 0; i < 33; ++i) {
    cyrillic33 += "\xd0\xb6";
  }
  const std::string euro = "\xe2\x82\xac";
  struct Case {
    const char* name;
    std::string bytes;
    std::string password;
  };
  // One final LF or CRLF goes, but a lone CR stays. The limit is 32 UTF-8 characters, not bytes:
  // 33 two-byte letters keep 64 bytes, and 31 letters with two euro signs keep the first sign
  // whole, 34 bytes in all.
  const Case cases[] = {
      {"plain", "secret", "secret"},
      {"lf", "secret\n", "secret"},
      {"crlf", "secret\r\n", "secret"},
      {"only one line end goes", "secret\n\n", "secret\n"},
      {"lone cr stays", "secret\r", "secret\r"},
      {"blank kept", " secret \t\n", " secret \t"},
      {"empty", "", ""},
      {"just a line end", "\r\n", ""},
      {"cut", long40, long40.substr(0, 32)},
      {"32 bytes and crlf", exact32 + "\r\n", exact32},
      {"33 bytes and lf", exact32 + "x\n", exact32},
      {"bytes after the first line count", "ab\ncd\n", "ab\ncd"},
      {"characters, not bytes", cyrillic33, cyrillic33.substr(0, 64)},
      {"never inside a character", std::string(31, 'a') + euro + euro, std::string(31, 'a') + euro},
      {"a stray byte counts as one", std::string(31, 'a') + "\xff" + "b",
       std::string(31, 'a') + "\xff"},
  };
  testing::TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFileBytes(folder / "pw", c.bytes);
    EXPECT_EQ(ReadDefaultPasswordFile(folder / "pw"), c.password);
  }
}

TEST(DefaultPasswordTest, AbsentFileGivesEmptyPasswordOtherFailuresThrow) {
  testing::TemporaryFolder folder;
  EXPECT_EQ(ReadDefaultPasswordFile(folder / "none"), "");
  // Here the parent folder is missing as well, which counts as an absent file too.
  EXPECT_EQ(ReadDefaultPasswordFile(folder / "none/deeper"), "");
  ::mkdir((folder / "dir").c_str(), 0700);
  EXPECT_THROW(ReadDefaultPasswordFile(folder / "dir"), EFOpenError);
  // This device can be opened but never reaches an end, so it has to be refused before any attempt
  // to read it whole.
  EXPECT_THROW(ReadDefaultPasswordFile("/dev/zero"), EFOpenError);
  // A regular file opens, so this refusal comes as EReadError. At 5000 bytes the file is rejected
  // outright, not cut to 32 characters as the 40-byte one is.
  testing::WriteFileBytes(folder / "huge", std::string(5000, 'x'));
  EXPECT_THROW(ReadDefaultPasswordFile(folder / "huge"), EReadError);
}

}  // namespace
}  // namespace tessor
