/*
 * Checks how dropped paths are turned into a list of files to add, together with a list of what
 * was left out and why. Each test builds real files, links and folders in a Tree, passes full
 * paths to ExpandDroppedPaths and compares both lists exactly, order included. Expected names are
 * written relative to the tree and made full by Tree::Full. The table covers a single dropped
 * folder; the tests after it cover several drops at once, unreadable folders and the message built
 * from the skipped items.
 */
#include "project/DroppedPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TemporaryFolder.h"
#include "tests/support/UnprivilegedRun.h"

namespace tessor {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;
using testing::WriteFileBytes;
using Names = std::vector<std::string>;
using Skipped = std::vector<std::pair<std::string, std::string>>;

const std::string kLoop = "the link leads round in a loop";
const std::string kNothing = "the link points to nothing that exists";
// The system's own error text is part of the reason.
const std::string kUnreadable = "the folder cannot be read (Permission denied)";

// Turns the skipped items into pairs, which can be compared with == and are printed readably when
// a test fails.
Skipped SkippedOf(const DroppedPaths& dropped) {
  Skipped skipped;
  for (const SkippedDrop& item : dropped.skipped) {
    skipped.emplace_back(item.path, item.reason);
  }
  return skipped;
}

// Builds a tree under a temporary folder; names are relative to it.
class Tree {
 public:
  // Joins as text, so a final slash in the name stays, which the test of "d/" relies on.
  std::string operator/(const std::string& name) const { return m_folder / name; }
  const std::string& Path() const { return m_folder.Path(); }

  // With the folders above it.
  void File(const std::string& name) const {
    fs::create_directories(fs::path(*this / name).parent_path());
    // The content is the file's own name; no test here reads it.
    WriteFileBytes(*this / name, name);
  }
  void Folder(const std::string& name) const { fs::create_directories(*this / name); }
  // The target is stored as given and resolved from the link's own folder, so Link("d/loop",
  // "loop") points to itself. Unlike File, this creates no folders: the one holding the link must
  // be there already.
  void Link(const std::string& name, const std::string& target) const {
    fs::create_symlink(target, *this / name);
  }
  // Keeps the order, since the results are compared position by position.
  Names Full(const Names& names) const {
    Names full;
    for (const std::string& name : names) {
      full.push_back(*this / name);
    }
    return full;
  }
  Skipped Full(const Skipped& skipped) const {
    Skipped full;
    for (const auto& [name, reason] : skipped) {
      full.emplace_back(*this / name, reason);
    }
    return full;
  }

 private:
  TemporaryFolder m_folder;
};

// One dropped folder "d": what is added and what is skipped, relative to the tree.
struct FolderCase {
  const char* name;
  // Called once the empty folder "d" exists, so a case may place links in it straight away.
  std::function<void(const Tree&)> build;
  Names added;
  Skipped skipped;
};

// Without this GoogleTest would print the row as raw bytes.
void PrintTo(const FolderCase& row, std::ostream* out) {
  *out << row.name;
}

class DroppedFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DroppedFolderTest, AddsEveryRegularFileAndNamesWhatItSkips) {
  Tree tree;
  tree.Folder("d");
  GetParam().build(tree);
  // Just "d" is dropped, so files a case puts beside it must not turn up.
  const DroppedPaths dropped = ExpandDroppedPaths({tree / "d"});
  EXPECT_EQ(dropped.paths, tree.Full(GetParam().added));
  EXPECT_EQ(SkippedOf(dropped), tree.Full(GetParam().skipped));
}

INSTANTIATE_TEST_SUITE_P(
    Trees, DroppedFolderTest,
    ::testing::Values(FolderCase{"LinkToItself",
                                 [](const Tree& t) {
                                   // Created out of order on purpose: the result must be sorted
                                   // and not follow the order of creation or of the directory
                                   // listing.
                                   t.File("d/b");
                                   t.File("d/a");
                                   t.Link("d/loop", "loop");
                                 },
                                 {"d/a", "d/b"},
                                 {{"d/loop", kLoop}}},
                      FolderCase{"TwoLinksNamingEachOther",
                                 [](const Tree& t) {
                                   // Neither link names itself, so the loop shows only when the
                                   // chain is followed; both are reported.
                                   t.Link("d/ping", "pong");
                                   t.Link("d/pong", "ping");
                                   t.File("d/sub/c");
                                   t.File("d/x");
                                 },
                                 {"d/sub/c", "d/x"},
                                 {{"d/ping", kLoop}, {"d/pong", kLoop}}},
                      FolderCase{"LoopDeepDownSkippedInByteOrder",
                                 [](const Tree& t) {
                                   t.File("d/z/deep/file");
                                   t.Link("d/z/deep/loop", "loop");
                                   // Made last and yet expected first, because the skipped paths
                                   // are sorted over the whole tree as well.
                                   t.Link("d/b-loop", "b-loop");
                                 },
                                 {"d/z/deep/file"},
                                 {{"d/b-loop", kLoop}, {"d/z/deep/loop", kLoop}}},
                      FolderCase{"DanglingLinks",
                                 [](const Tree& t) {
                                   t.File("d/kept");
                                   t.Link("d/gone", "no-such-file");
                                   // Here the lookup fails because "kept" is a file and not a
                                   // folder, a different system error from a missing name, but the
                                   // reason given must be the same.
                                   t.Link("d/through-a-file", "kept/inner");
                                 },
                                 {"d/kept"},
                                 {{"d/gone", kNothing}, {"d/through-a-file", kNothing}}},
                      // A link to a file is a file under the link's name; a link to a folder, even
                      // an ancestor, is not followed; a FIFO is not a file to pack.
                      FolderCase{"LinksToFilesAndFolders",
                                 [](const Tree& t) {
                                   t.File("outside.txt");
                                   t.File("d/sub/inner");
                                   t.Link("d/to-file", "../outside.txt");
                                   t.Link("d/to-sub", "sub");
                                   // From "d/sub" this leads back to "d", so following it would
                                   // walk the same folders again and again.
                                   t.Link("d/sub/to-top", "..");
                                   // The FIFO and the links to folders are passed over silently:
                                   // the expected list of skipped items is empty. A failed ASSERT
                                   // leaves just this lambda, not the test.
                                   ASSERT_EQ(::mkfifo((t / "d/fifo").c_str(), 0600), 0);
                                 },
                                 {"d/sub/inner", "d/to-file"},
                                 {}},
                      // Whole paths in byte order, not names folder by folder: " " and "." sort
                      // before "/", and capitals before small letters.
                      FolderCase{"ByteOrderOfWholePaths",
                                 [](const Tree& t) {
                                   // The bytes after "d/a" decide: space is 0x20, "." is 0x2E and
                                   // "/" is 0x2F, so "a b" comes first, then "a.txt", then "a/x".
                                   t.File("d/a/x");
                                   t.File("d/a.txt");
                                   t.File("d/a b");
                                   t.File("d/B");
                                   // These two sort last only if bytes are compared as unsigned;
                                   // as signed values they would come before the letters. The
                                   // second is not valid UTF-8 and must still pass through
                                   // unchanged.
                                   t.File("d/\xC3\xA9");
                                   t.File("d/\xFF");
                                 },
                                 {"d/B", "d/a b", "d/a.txt", "d/a/x", "d/\xC3\xA9", "d/\xFF"},
                                 {}},
                      FolderCase{"EmptyFolders", [](const Tree& t) { t.Folder("d/e/f"); }, {}, {}}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// Each folder is replaced by its files at its own place in the drop, so sorting happens within a
// folder and not across the drop. Duplicates stay: "plain.txt" and the file in "e" appear twice.
TEST(ExpandDroppedPathsTest, KeepsTheDropsOrderAndPassesOtherPathsThrough) {
  Tree tree;
  tree.File("plain.txt");
  tree.File("d/2");
  tree.File("d/1");
  tree.Link("d/loop", "loop");
  tree.Link("loop", "loop");
  tree.Folder("e");
  tree.File("e/only");

  const DroppedPaths dropped =
      ExpandDroppedPaths({tree / "plain.txt", tree / "e", tree / "d", tree / "missing",
                          tree / "loop", tree / "plain.txt", tree / "e"});

  // Only folders are opened; a dropped link that loops is a path like any other, which the
  // build will report.
  EXPECT_EQ(dropped.paths, tree.Full({"plain.txt", "e/only", "d/1", "d/2", "missing", "loop",
                                      "plain.txt", "e/only"}));
  // The link "loop" dropped directly is missing from this list; the one found inside "d" is named.
  EXPECT_EQ(SkippedOf(dropped), tree.Full(Skipped{{"d/loop", kLoop}}));
}

TEST(ExpandDroppedPathsTest, FolderGivenWithAFinalSlashNamesFilesWithOne) {
  Tree tree;
  tree.File("d/f");
  // Simply adding "/" and the name would give "d//f".
  EXPECT_EQ(ExpandDroppedPaths({tree / "d/"}).paths, tree.Full({"d/f"}));
}

// Permission bits do not stop root, so the walk runs in a child that drops to an unprivileged
// user when the tests run as root.
TEST(ExpandDroppedPathsTest, UnreadableFoldersAreSkippedAndTheRestAdded) {
  Tree tree;
  tree.File("d/a");
  tree.File("d/locked/hidden");
  tree.File("d/m/locked-too/hidden");
  tree.File("d/m/z");
  tree.File("shut/hidden");
  tree.File("loose");
  // Opened up first, starting with the tree's own folder, so that the unprivileged child can reach
  // everything that is not locked on purpose.
  for (const char* folder : {"", "/d", "/d/m"}) {
    ASSERT_EQ(::chmod((tree.Path() + folder).c_str(), 0755), 0);
  }
  for (const char* file : {"/d/a", "/d/m/z", "/loose"}) {
    ASSERT_EQ(::chmod((tree.Path() + file).c_str(), 0644), 0);
  }
  // Locked last, after the files inside have been created.
  for (const char* folder : {"/d/locked", "/d/m/locked-too", "/shut"}) {
    ASSERT_EQ(::chmod((tree.Path() + folder).c_str(), 0), 0);
  }
  const Names expectedPaths = tree.Full({"d/a", "d/m/z", "loose"});
  const Skipped expectedSkipped = tree.Full(
      Skipped{{"d/locked", kUnreadable}, {"d/m/locked-too", kUnreadable}, {"shut", kUnreadable}});

  // A failed expectation in the child would not count in this process, so the child returns a
  // description of what differs, and an empty text means that all matched.
  const std::string outcome = testing::RunUnprivileged([&]() -> std::string {
    const DroppedPaths dropped = ExpandDroppedPaths({tree / "d", tree / "shut", tree / "loose"});
    std::string problems;
    if (dropped.paths != expectedPaths) {
      problems += "paths:";
      for (const std::string& path : dropped.paths) {
        problems += " [" + path + "]";
      }
    }
    if (SkippedOf(dropped) != expectedSkipped) {
      problems += " skipped:";
      for (const SkippedDrop& item : dropped.skipped) {
        problems += " [" + item.path + ": " + item.reason + "]";
      }
    }
    return problems;
  });
  EXPECT_EQ(outcome, "");
}

// A line break inside a path is written as \n, so each item keeps to one line. There is no line
// break after the last item, and an empty list gives an empty text, without the heading.
TEST(SkippedDropsMessageTest, OneLinePerSkippedPath) {
  EXPECT_EQ(SkippedDropsMessage({}), "");
  EXPECT_EQ(
      SkippedDropsMessage(
          {{"/srv/loop", kLoop}, {"/srv/two\nlines", kNothing}, {"/srv/locked", kUnreadable}}),
      "These dropped items were not added:\n"
      "/srv/loop: the link leads round in a loop\n"
      "/srv/two\\nlines: the link points to nothing that exists\n"
      "/srv/locked: the folder cannot be read (Permission denied)");
}

}  // namespace
}  // namespace tessor
