// Every folder of a path the programs take is FolderOf's; its callers open the result or join a
// name to it, so each spelling below is what they then name in their messages too.
#include "core/io/PathParts.h"

#include <gtest/gtest.h>

#include <string>

namespace tessor {
namespace {

TEST(PathPartsTest, FolderAndNameAsThePathSpellsThem) {
  const struct {
    std::string path;
    std::string folder;
    std::string name;
  } cases[] = {
      {"/w/t/game.tpk", "/w/t", "game.tpk"},
      {"t/game.tpk", "t", "game.tpk"},
      {"game.tpk", ".", "game.tpk"},
      {"./game.tpk", ".", "game.tpk"},
      {"", ".", ""},
      {"/game.tpk", "/", "game.tpk"},
      {"/", "/", ""},
      {"//game.tpk", "/", "game.tpk"},
      {"t//game.tpk", "t/", "game.tpk"},
      {"t/sub/", "t/sub", ""},
      {"../t/game.tpk", "../t", "game.tpk"},
      {"a:b\\c/d", "a:b\\c", "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(NameOf(c.path), c.name);
  }
}

}  // namespace
}  // namespace tessor
