#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/io/SafeFileWriter.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::TemporaryFolder;

// Device and inode of what path names, following every link; {0, 0} when nothing is there.
std::pair<dev_t, ino_t> Identity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return {0, 0};
  }
  return {info.st_dev, info.st_ino};
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class ResolveSymlinksTest : public ::testing::Test {
 protected:
  ResolveSymlinksTest() {
    ::mkdir((folder / "real").c_str(), 0700);
    ::mkdir((folder / "links").c_str(), 0700);
    testing::WriteFileBytes(folder / "real/file", "x");
  }

  void Link(const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), (folder / name).c_str()), 0) << name;
  }

  TemporaryFolder folder;
};

TEST_F(ResolveSymlinksTest, ALinkOrAChainOfThemLeadsToTheFileItNames) {
  Link(folder / "real/file", "links/absolute");
  Link("../real/file", "links/relative");
  Link("relative", "links/chain");             // relative to the folder the link lies in
  Link(folder / "links/chain", "links/long");  // absolute, then relative twice
  for (const char* name : {"links/absolute", "links/relative", "links/chain", "links/long"}) {
    SCOPED_TRACE(name);
    const std::string resolved = ResolveSymlinks(folder / name);
    EXPECT_FALSE(IsLink(resolved)) << resolved;
    EXPECT_EQ(Identity(resolved), Identity(folder / "real/file")) << resolved;
  }
}

TEST_F(ResolveSymlinksTest, WhatIsNoLinkComesBackAsGiven) {
  for (const std::string& path :
       {folder / "real/file", folder / "real", folder / "real/missing", folder / "missing/file"}) {
    EXPECT_EQ(ResolveSymlinks(path), path);
  }
}

// A save through a dangling link makes the file the link names.
TEST_F(ResolveSymlinksTest, ADanglingLinkLeadsWhereItPoints) {
  Link("../real/new", "links/relative");
  Link(folder / "real/new", "links/absolute");
  EXPECT_EQ(ResolveSymlinks(folder / "links/relative"), folder / "links/../real/new");
  EXPECT_EQ(ResolveSymlinks(folder / "links/absolute"), folder / "real/new");
}

// The open that follows reports the loop; resolving must only come back.
TEST_F(ResolveSymlinksTest, ALoopComesBackWithOneOfItsLinks) {
  Link("b", "links/a");
  Link("a", "links/b");
  Link("self", "links/self");
  for (const char* name : {"links/a", "links/self"}) {
    SCOPED_TRACE(name);
    const std::string resolved = ResolveSymlinks(folder / name);
    EXPECT_TRUE(IsLink(resolved)) << resolved;
    EXPECT_EQ(resolved.rfind(folder / "links/", 0), 0u) << resolved;
  }
}

}  // namespace
}  // namespace tessor
