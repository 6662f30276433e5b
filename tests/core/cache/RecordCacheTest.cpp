// The record cache's text and the folder that keeps it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/AbsolutePath.h"
#include "core/base/Errors.h"
#include "core/base/Hex.h"
#include "core/base/Sha256.h"
#include "core/cache/CacheFolder.h"
#include "core/cache/RecordCache.h"
#include "core/format/Compressor.h"
#include "core/format/WholeBufferDeflater.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

// A digest's 32 bytes become 64 hex digits, so Filled(0xaa) reads as the run of 64 letters a that
// rows below search for.
std::string HexOfDigest(const Sha256Digest& digest) {
  return HexOf({reinterpret_cast<const char*>(digest.data()), digest.size()});
}

Sha256Digest Filled(std::uint8_t value) {
  Sha256Digest digest;
  digest.fill(value);
  return digest;
}

// A package of 1000 bytes with two records; the second starts well after the first ends, so
// each row below breaks exactly one rule.
RecordCache SampleCache() {
  // The third identity number, 1000, is the package's size. A record takes 8 bytes of size fields
  // plus its compressed data, so the first ends at 400 + 8 + 60 = 468 and the second at 600 + 8 +
  // 8 = 616. The rows below search for these numbers as text, so a change here has to be carried
  // over to them.
  return RecordCache("/data/game.tedf", SourceIdentity{2049, 77, 1000, 1700000000, 5},
                     {{400, 100, 60, Filled(0xaa)}, {600, 0, 8, Filled(0x0b)}});
}

struct ParseCase {
  const char* name;
  // Must occur in the sample's text. Only the first occurrence is replaced, so it carries enough
  // around it, such as the spaces in " 1000 ", to hit the intended field.
  std::string from;
  std::string to;
  bool parses;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << c.name;
}

class RecordCacheParseTest : public ::testing::TestWithParam<ParseCase> {};

// A search text that is missing fails the test, though the text comes back unchanged. Without that
// check, a row that expects a parse would pass without having changed anything.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A text that is accepted must also be written back byte for byte, so a cache has a single
// spelling: a leniently read "+1000" would come back as "1000" and show up here.
TEST_P(RecordCacheParseTest, AcceptsOnlyWhatItWrites) {
  const ParseCase& c = GetParam();
  const std::string text = Replaced(SampleCache().Text(), c.from, c.to);
  const std::optional<RecordCache> parsed = RecordCache::Parse(text);
  ASSERT_EQ(parsed.has_value(), c.parses) << text;
  if (parsed) {
    EXPECT_EQ(parsed->Text(), text);
  }
}

// Taken from the zlib the tests run with, so the rows find the mark whatever its version.
const std::string kZlibMark = std::string("zlib ") + zlibVersion();

// A package of 616 bytes just holds the second record, and 615 is one byte short. Moved to 460,
// that record starts before the first one ends at 468. With 114 compressed bytes the first record
// would end at 522, still clear of 600, so its size for 100 source bytes is the only fault. In the
// package path, hex 2f is the leading slash and 61 is the letter a, which makes the path relative.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecordCacheParseTest,
    ::testing::Values(
        ParseCase{"AsWritten", "end\n", "end\n", true},
        ParseCase{"RecordEndingAtThePackageEnd", " 1000 ", " 616 ", true},
        ParseCase{"NoRecords",
                  "records 2\n400 100 60 " + std::string(64, 'a') + "\n600 0 8 " +
                      HexOfDigest(Filled(0x0b)) + "\n",
                  "records 0\n", true},
        ParseCase{"OtherFormatNumber", "cache 1 zlib", "cache 2 zlib", false},
        ParseCase{"OtherZlib", kZlibMark + "\n", "zlib 0.0.1\n", false},
        ParseCase{"FastCompressor", kZlibMark + "\n",
                  CompressorVersionText(Compressor::kFast) + "\n", true},
        ParseCase{"SmallestCompressor", kZlibMark + "\n",
                  CompressorVersionText(Compressor::kSmallest) + "\n", true},
        ParseCase{"OtherLibdeflate", kZlibMark + "\n", "fast libdeflate 0.1 " + kZlibMark + "\n",
                  false},
        ParseCase{"UnknownCompressor", kZlibMark + "\n",
                  "fastest libdeflate " + WholeBufferLibraryVersion() + " " + kZlibMark + "\n",
                  false},
        ParseCase{"UpperCaseHex", "package 2f", "package 2F", false},
        ParseCase{"RelativePackagePath", "package 2f", "package 61", false},
        ParseCase{"OddHexLength", "package 2f", "package 2", false},
        ParseCase{"LeadingZero", "\n400 ", "\n0400 ", false},
        ParseCase{"PlusSign", " 1000 ", " +1000 ", false},
        ParseCase{"LetterInNumber", "identity 2049", "identity 20a9", false},
        ParseCase{"NumberTooLarge", "identity 2049", "identity 99999999999999999999", false},
        ParseCase{"NegativeUncompressedSize", "600 0 8", "600 -1 8", false},
        ParseCase{"CompressedSizeBelowTheSmallestStream", "600 0 8", "600 0 7", false},
        ParseCase{"CompressedSizeDeflateCannotReach", "400 100 60", "400 100 114", false},
        ParseCase{"RecordInsideTheHeader", "400 100 60", "300 100 60", false},
        ParseCase{"OverlappingRecords", "600 0 8", "460 0 8", false},
        ParseCase{"RecordPastThePackageEnd", " 1000 ", " 615 ", false},
        ParseCase{"NanosecondsOutOfRange", " 5\n", " 1000000000\n", false},
        ParseCase{"MoreRecordsCountedThanListed", "records 2", "records 3", false},
        ParseCase{"FewerRecordsCountedThanListed", "records 2", "records 1", false},
        ParseCase{"HugeCount", "records 2", "records 99999999999", false},
        ParseCase{"ShortDigest", std::string(64, 'a'), std::string(62, 'a'), false},
        ParseCase{"NoEndLine", "end\n", "", false},
        ParseCase{"TextAfterTheEnd", "end\n", "end\nend\n", false},
        ParseCase{"CarriageReturns", "\nrecords", "\r\nrecords", false}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Tries every proper prefix, from the empty text to the one that lacks only the last newline. The
// whole text is parsed first, since a parser that refuses everything would otherwise pass.
TEST(RecordCache, EveryCutTextIsRefused) {
  const std::string text = SampleCache().Text();
  ASSERT_TRUE(RecordCache::Parse(text));
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_FALSE(RecordCache::Parse(text.substr(0, length))) << length;
  }
}

// An absolute xdg value wins. A null, empty or relative one counts as unset and the path falls
// back to .cache/tessor under home; if home is not absolute either, there is no default path.
TEST(CacheFolder, DefaultPathFollowsTheBaseDirectoryConvention) {
  const struct {
    const char* xdg;
    const char* home;
    std::optional<std::string> expected;
  } cases[] = {
      {"/x/cache", "/home/u", "/x/cache/tessor"}, {nullptr, "/home/u", "/home/u/.cache/tessor"},
      {"", "/home/u", "/home/u/.cache/tessor"},   {"relative", "/home/u", "/home/u/.cache/tessor"},
      {nullptr, nullptr, std::nullopt},           {"relative", "also-relative", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(CacheFolder::DefaultPath(c.xdg, c.home), c.expected);
  }
}

TEST(CacheFolder, StoresOneFilePerLexicallyAbsolutePath) {
  testing::TemporaryFolder folder;
  const CacheFolder cache(folder / "a/b/tessor");
  const RecordCache sample = SampleCache();
  cache.Store(sample);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "a/b/tessor").c_str(), &info), 0);
  // The mask drops the file type bits; what is left must give access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(cache.Load("/data/game.tedf"), sample);
  // The dot parts are resolved in the text alone, so this leads to the same file without a folder
  // x on disk.
  EXPECT_EQ(cache.Load("/data/./x/../game.tedf"), sample);
  EXPECT_EQ(cache.Load("/data/other.tedf"), std::nullopt);

  // A cache file put under another package's name is not that package's cache.
  testing::WriteFileBytes(cache.FileFor("/data/other.tedf"),
                          testing::ReadFileBytes(cache.FileFor("/data/game.tedf")));
  // The copied text still names /data/game.tedf, so Load has to compare the path inside the file
  // with the one asked for.
  EXPECT_EQ(cache.Load("/data/other.tedf"), std::nullopt);
  EXPECT_NE(cache.FileFor("/data/other.tedf"), cache.FileFor("/data/game.tedf"));

  // A build with another compressor would make other records of the same sources.
  const RecordCache fast("/data/fast.tedf", SampleCache().Package(), SampleCache().Records(),
                         Compressor::kFast);
  cache.Store(fast);
  // A cache comes back only for the compressor it was made with; asking for another gives nothing
  // instead of an error. The last check is the reverse case, as the sample was stored with zlib.
  EXPECT_EQ(cache.Load("/data/fast.tedf", Compressor::kFast), fast);
  EXPECT_EQ(cache.Load("/data/fast.tedf", Compressor::kZlib), std::nullopt);
  EXPECT_EQ(cache.Load("/data/fast.tedf", Compressor::kSmallest), std::nullopt);
  EXPECT_EQ(cache.Load("/data/game.tedf", Compressor::kFast), std::nullopt);

  // Cuts the folder and its slash off the cache file's path and puts the name back under the same
  // folder, which gives the file stored above. A regular file cannot serve as the cache folder, so
  // Store has to throw.
  const CacheFolder blocked(folder / "a/b/tessor/" +
                            cache.FileFor("/data/game.tedf").substr(cache.Path().size() + 1));
  EXPECT_THROW(blocked.Store(sample), EFCreateError);
}

// A cache that is there but cannot be used is told only when it cannot be read or is damaged:
// those make every rebuild a full one until someone looks. One that is missing, or is simply
// another version's, compressor's or package's, is not this build's and says nothing.
TEST(CacheFolder, ReadSaysWhyACacheThatIsThereCannotBeUsed) {
  const std::string text = SampleCache().Text();
  const std::string afterFirstLine = text.substr(text.find('\n') + 1);
  // CutShort keeps 100 characters, enough for a whole first line that names this format and
  // compressor, so it is told as damage. AnotherVersions changes just that first line and stays
  // silent.
  const struct {
    const char* name;
    std::function<void(const std::string& file)> make;
    Compressor compressor;
    bool used;
    std::string problem;  // "" : nothing told; "<file>" stands for the cache file's path
  } cases[] = {
      {"Missing", [](const std::string&) {}, Compressor::kZlib, false, ""},
      {"Good", [&](const std::string& file) { testing::WriteFileBytes(file, text); },
       Compressor::kZlib, true, ""},
      {"AnotherCompressors", [&](const std::string& file) { testing::WriteFileBytes(file, text); },
       Compressor::kFast, false, ""},
      {"AnotherVersions",
       [&](const std::string& file) {
         testing::WriteFileBytes(file, "tessor record cache 0 zlib 1.0.0\n" + afterFirstLine);
       },
       Compressor::kZlib, false, ""},
      {"CutShort",
       [&](const std::string& file) { testing::WriteFileBytes(file, text.substr(0, 100)); },
       Compressor::kZlib, false, "The record cache \"<file>\" is damaged"},
      {"NotACache",
       [](const std::string& file) {
         // The literal is split because a hex escape takes in every hex digit that follows:
         // unsplit, the E of ELF would become part of it.
         testing::WriteFileBytes(file,
                                 "\x7f"
                                 "ELF garbage");
       },
       Compressor::kZlib, false, "The record cache \"<file>\" is damaged"},
      {"AFolderInItsPlace",
       [](const std::string& file) { ASSERT_EQ(::mkdir(file.c_str(), 0700), 0); },
       Compressor::kZlib, false, "Cannot open file \"<file>\". Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each row, so that none finds what an earlier row left under the same file
    // name.
    testing::TemporaryFolder folder;
    const CacheFolder cache(folder.Path());
    const std::string file = cache.FileFor("/data/game.tedf");
    c.make(file);
    const CacheLoad load = cache.Read("/data/game.tedf", c.compressor);
    EXPECT_EQ(load.cache.has_value(), c.used);
    std::string problem = c.problem;
    if (const std::size_t at = problem.find("<file>"); at != std::string::npos) {
      // 6 is the length of the placeholder. The real path is known only here, since it lies in the
      // row's own temporary folder.
      problem.replace(at, 6, file);
    }
    EXPECT_EQ(load.problem, problem);
  }
}

}  // namespace
}  // namespace tessor
