/*
 * Writes a file, feeds FileComparer bytes in pieces and checks what Finish returns: nothing when
 * both agree, otherwise a text naming the first difference. Every table case gets its own
 * temporary folder, so a case without content has nothing at the path. Expected texts carry PATH,
 * which is swapped for the real path before they are matched as a prefix.
 */
#include "core/verify/FileComparer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::TemporaryFolder;

// The case that uses it cuts it into 1, 0 and 199999 bytes, so an empty piece must not disturb the
// position.
const std::string kLong = testing::RandomBytes(200000, 7);

struct ComparisonCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: nothing at the path
  std::vector<std::string> pieces;  // fed one after the other
  // What Finish says, with PATH for the file's path; nullopt for no difference.
  std::optional<std::string> difference;
};

// Swaps only the first PATH; a text without it comes back as it is.
std::string Replaced(std::string text, const std::string& path) {
  const std::size_t at = text.find("PATH");
  return at == std::string::npos ? text : text.replace(at, 4, path);
}

// A difference that starts with what is wanted: a failed open adds the system's reason.
void ExpectDifference(const std::optional<std::string>& got,
                      const std::optional<std::string>& wanted, const std::string& path) {
  if (!wanted) {
    EXPECT_EQ(got, std::nullopt);
    return;
  }
  // Fatal, so that the dereference below never meets an empty optional.
  ASSERT_TRUE(got.has_value());
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(got->rfind(Replaced(*wanted, path), 0), 0u) << *got;
}

TEST(FileComparer, SaysWhereTheBytesFedAndTheFileFirstPartWays) {
  const ComparisonCase cases[] = {
      {"EqualInOnePiece", "abcdef", {"abcdef"}, std::nullopt},
      {"EqualInPiecesOfEverySize", kLong, {kLong.substr(0, 1), "", kLong.substr(1)}, std::nullopt},
      {"EmptyFileNothingFed", "", {}, std::nullopt},
      {"DiffersInTheSecondPiece", "abcdefgh", {"abcd", "efXh"}, "differs from PATH at byte 6"},
      {"DiffersAtTheFirstByte", "abc", {"Xbc"}, "differs from PATH at byte 0"},
      {"FedMoreThanTheFile", "abc", {"ab", "cde"}, "longer than PATH (3 bytes)"},
      {"FedLessThanTheFile", "abcdef", {"abc", "de"}, "shorter than PATH (5 bytes, the file"},
      {"FedNothingFileHasBytes", "a", {}, "shorter than PATH (0 bytes, the file has more)"},
      {"FirstDifferenceStays", "abcdef", {"aXc", "dYf", "more"}, "differs from PATH at byte 1"},
      {"NoFile", std::nullopt, {"abc"}, "cannot read PATH: "},
  };
  for (const ComparisonCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const std::string path = folder / "file";
    // An empty string still creates a file, of 0 bytes; only nullopt leaves the path absent.
    if (c.file) {
      testing::WriteFileBytes(path, *c.file);
    }
    FileComparer comparer(path);
    for (const std::string& piece : c.pieces) {
      // Offsets count across pieces: "abcd" and then "efXh" part at 4 + 2 = byte 6.
      comparer.Feed(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
    }
    ExpectDifference(comparer.Finish(), c.difference, path);
  }
}

TEST(FileComparer, AFolderOrAFifoIsNoFileToCompareWith) {
  TemporaryFolder folder;
  // Nobody opens the fifo for writing, so a plain blocking open for reading would hang the test
  // here.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  for (const std::string& path : {folder.Path(), folder / "fifo"}) {
    SCOPED_TRACE(path);
    FileComparer comparer(path);
    comparer.Feed(reinterpret_cast<const std::uint8_t*>("a"), 1);
    ExpectDifference(comparer.Finish(), "cannot read PATH: ", path);
  }
}

}  // namespace
}  // namespace tessor
