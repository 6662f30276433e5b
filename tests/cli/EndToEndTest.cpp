// Runs the real tessor-pak binary, as scripts and build servers do.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/Hex.h"
#include "core/base/Md5.h"
#include "core/cache/CacheFolder.h"
#include "core/cache/RecordCache.h"
#include "core/source/SourceIdentity.h"
#include "tests/cli/ProgramRun.h"
#include "tests/support/FolderWatch.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

// Writes sources and project files into a temporary folder, runs tessor-pak on them, and checks
// the exit status, the output streams and the files left on disk. What build writes is read back
// by ReadTestPackage and by list, verify and extract, which must all agree. BuiltPackage sets up a
// shared project with two paths that cannot be packed, so a build of it that works as intended
// exits with 1; the EndToEnd tests make their own files. Across the tests 0 is success, 1 is
// missing files, damage or a mismatch, 2 is a request that could not be carried out, and 130 is an
// interrupted build.
std::string Bytes(std::size_t count, unsigned seed) {
  std::string bytes;
  unsigned state = seed;
  for (std::size_t i = 0; i < count; ++i) {
    // The product wraps at 32 bits, which unsigned arithmetic allows, and the top byte is taken
    // because the low bits of such a generator repeat after short periods. With seed 3 the first
    // state is 3 * 1103515245 + 12345 = 3310558080, whose top byte is 0xC5. The same count and
    // seed give the same bytes on every call, so a test can make its expected content again.
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 24);
  }
  return bytes;
}

// Keeps the order, the duplicates and the paths that do not exist, since the tests depend on all
// three. Each path, the last included, ends in CR LF.
std::string ProjectText(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    text += path + "\r\n";
  }
  return text;
}

// Looks at the names directly inside the folder and does not go into subfolders. The folder must
// exist, because directory_iterator throws when it cannot open it.
bool HasTemporaryFiles(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Sources of every kind a project can list: existing, missing, duplicated, empty, a folder.
class BuiltPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(m_folder / "text.txt", "first source\n");
    WriteFileBytes(m_folder / "empty.bin", "");
    WriteFileBytes(m_folder / "noise.bin", Bytes(200000, 3));
    ::mkdir((m_folder / "folder").c_str(), 0700);
    m_lines = {m_folder / "text.txt", m_folder / "missing.txt", m_folder / "empty.bin",
               m_folder / "text.txt", m_folder / "folder",      m_folder / "noise.bin"};
    // The content of each record in package order. It has to be kept in step with m_lines: a
    // source added there that can be packed needs its content at the matching place here, and one
    // that cannot changes the counts in kMissingSentence.
    m_existing = {"first source\n", "", "first source\n", Bytes(200000, 3)};
    WriteFileBytes(Project(), ProjectText(m_lines));
  }

  std::string Project() const { return m_folder / "list.tpk"; }
  std::string Package() const { return m_folder / "out.tedf"; }
  // What every build of this project says on standard error, warnings aside.
  static constexpr const char* kMissingSentence =
      "tessor-pak build: 2 of 6 files missing; package written\n";

  TemporaryFolder m_folder;
  std::vector<std::string> m_lines;
  std::vector<std::string> m_existing;
};

TEST_F(BuiltPackage, BuildReportsMissingItemsAndPacksTheRest) {
  const ProgramResult build = RunTessorPak({"build", Project(), "-o", Package(), "--seed", "7"});
  EXPECT_EQ(build.status, 1);
  // The paths that could not be packed come on standard output in project order, one per line, and
  // the folder counts as an error just like the missing file. The one-sentence outcome goes to
  // standard error, so a script can read the paths without it.
  EXPECT_EQ(build.out,
            m_folder / "missing.txt\n" + m_folder / "folder\n" + "#> errors: 2 | warnings: 0\n");
  // No progress bar when standard error is not a terminal; the outcome in one sentence.
  EXPECT_EQ(build.err, kMissingSentence);

  const TestPackage package = ReadTestPackage(ReadFileBytes(Package()));
  // The header counts all six lines of the project, and only four of them have a record. A reader
  // that took itemCount as the number of records would run past the end of the package.
  EXPECT_EQ(package.itemCount, 6);
  ASSERT_EQ(package.records.size(), m_existing.size());
  for (std::size_t i = 0; i < m_existing.size(); ++i) {
    EXPECT_EQ(package.records[i].content, m_existing[i]) << "record " << i;
  }
}

TEST_F(BuiltPackage, ListAndVerifyAgreeWithWhatWasBuilt) {
  ASSERT_EQ(RunTessorPak({"build", Project(), "-o", Package(), "--seed", "7"}).status, 1);
  const TestPackage package = ReadTestPackage(ReadFileBytes(Package()));

  const ProgramResult json = RunTessorPak({"list", Package(), "--json", "--project", Project()});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"itemCount\": 6,"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"recordCount\": 4,"), std::string::npos);
  EXPECT_NE(json.out.find("\"fillerLength\": " + std::to_string(package.fillerLength) + ","),
            std::string::npos);
  // Four records cannot be laid against six items, so list gives no names. That is not an error:
  // the status above is still 0.
  EXPECT_NE(json.out.find("\"namesMatched\": false"), std::string::npos);
  // Records follow the header without gaps. Each takes 8 bytes for its two sizes and then
  // compressedSize bytes of data, so the next offset is the sum of these; the offsets list prints
  // must come to the same numbers.
  std::size_t offset = package.headerLength;
  for (std::size_t i = 0; i < package.records.size(); ++i) {
    const TestRecord& record = package.records[i];
    const std::string row = "{\"index\": " + std::to_string(i) +
                            ", \"offset\": " + std::to_string(offset) +
                            ", \"uncompressedSize\": " + std::to_string(record.uncompressedSize) +
                            ", \"compressedSize\": " + std::to_string(record.compressedSize);
    EXPECT_NE(json.out.find(row), std::string::npos) << row;
    offset += 8 + static_cast<std::size_t>(record.compressedSize);
  }

  const ProgramResult text = RunTessorPak({"list", Package(), "--project", Project()});
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("names:           cannot be matched: the package holds 4 records for "
                          "6 items"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("password digest: d41d8cd98f00b204e9800998ecf8427e"), std::string::npos)
      << "the digest of the empty default password";

  // The names cannot be matched for list, but verify can still compare contents: it takes the
  // existing files of the project in order, one for each record.
  const ProgramResult verify = RunTessorPak({"verify", Package(), "--project", Project()});
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_NE(verify.out.find("OK: "), std::string::npos);

  // The same package against a project whose second existing file changed since.
  WriteFileBytes(m_folder / "empty.bin", "now with content");
  const ProgramResult changed = RunTessorPak({"verify", Package(), "--project", Project()});
  EXPECT_EQ(changed.status, 1);
  EXPECT_NE(changed.out.find("record 1: shorter than"), std::string::npos) << changed.out;
}

// Runs extract three times on one folder: into a folder that is not there yet, then over existing
// files without --force, then with it. Each step starts from what the one before left behind, so
// their order matters.
TEST_F(BuiltPackage, ExtractGivesBackTheSourcesAndStaysInItsFolder) {
  ASSERT_EQ(RunTessorPak({"build", Project(), "-o", Package()}).status, 1);
  const std::string target = m_folder / "out";
  const ProgramResult extract = RunTessorPak({"extract", Package(), "-d", target});
  ASSERT_EQ(extract.status, 0) << extract.err;
  for (std::size_t i = 0; i < m_existing.size(); ++i) {
    // Output files are named by record index in five digits. The fixed "0000" in front of the
    // index is right for indexes below 10, and this package has four records.
    EXPECT_EQ(ReadFileBytes(target + "/0000" + std::to_string(i) + ".bin"), m_existing[i]);
  }
  EXPECT_FALSE(PathExists(target + "/00004.bin"));

  // Without --force nothing is replaced, not even the names that do not exist yet.
  WriteFileBytes(target + "/00001.bin", "keep me");
  ::unlink((target + "/00002.bin").c_str());
  // Only 00002.bin is free at this point. It must still be absent afterwards, which shows that the
  // existing names are found before the first file is written, and a refused run leaves no
  // half-new folder.
  const ProgramResult refused = RunTessorPak({"extract", Package(), "-d", target});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("00000.bin exists"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFileBytes(target + "/00001.bin"), "keep me");
  EXPECT_FALSE(PathExists(target + "/00002.bin"));

  // A symlink planted under an output name is replaced, never written through.
  WriteFileBytes(m_folder / "outside.txt", "outside");
  ::unlink((target + "/00000.bin").c_str());
  ASSERT_EQ(::symlink((m_folder / "outside.txt").c_str(), (target + "/00000.bin").c_str()), 0);
  const ProgramResult forced = RunTessorPak({"extract", Package(), "-d", target, "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // This is the check that tells replacing from writing through: reading 00000.bin would give the
  // right content in both cases, but only a replaced link leaves outside.txt as it was.
  EXPECT_EQ(ReadFileBytes(m_folder / "outside.txt"), "outside");
  EXPECT_EQ(ReadFileBytes(target + "/00000.bin"), m_existing[0]);
  EXPECT_EQ(ReadFileBytes(target + "/00001.bin"), m_existing[1]);
  EXPECT_FALSE(HasTemporaryFiles(target));
}

// The first two builds give the seed in its two spellings, --seed=99 and --seed 99, and must match
// byte for byte although their output names differ. The build with seed 100 shows that the seed
// does reach the package; without it, a program that ignored the option could pass.
TEST_F(BuiltPackage, SeededBuildsAreByteIdentical) {
  ASSERT_EQ(RunTessorPak({"build", Project(), "-o", m_folder / "a.tedf", "--seed=99"}).status, 1);
  ASSERT_EQ(RunTessorPak({"build", Project(), "-o", m_folder / "b.tedf", "--seed", "99"}).status,
            1);
  ASSERT_EQ(RunTessorPak({"build", Project(), "-o", m_folder / "c.tedf", "--seed", "100"}).status,
            1);
  EXPECT_EQ(ReadFileBytes(m_folder / "a.tedf"), ReadFileBytes(m_folder / "b.tedf"));
  EXPECT_NE(ReadFileBytes(m_folder / "a.tedf"), ReadFileBytes(m_folder / "c.tedf"));
}

TEST_F(BuiltPackage, DamagedPackageFailsVerifyNamingTheRecord) {
  ASSERT_EQ(RunTessorPak({"build", Project(), "-o", Package(), "--seed", "7"}).status, 1);
  const std::string good = ReadFileBytes(Package());
  const TestPackage package = ReadTestPackage(good);
  // Record 3 (the noise file) is the last; where its data starts and ends:
  std::size_t record3 = package.headerLength;
  for (std::size_t i = 0; i < 3; ++i) {
    // Adds up records 0 to 2, 8 bytes of sizes and the data for each, so record3 ends as the
    // offset where the sizes of record 3 begin and its data starts 8 bytes later.
    record3 += 8 + static_cast<std::size_t>(package.records[i].compressedSize);
  }
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;
    int listStatus;  // list reads no record data, so only damage to the layout shows there
  };
  std::string flipped = good;
  // Lands 1000 bytes into the data of record 3. The 200,000 bytes of noise hardly shrink, so this
  // is well inside the record, and the sizes that list walks by stay intact.
  flipped[record3 + 8 + 1000] = static_cast<char>(flipped[record3 + 8 + 1000] ^ 0x01);
  std::string flippedSize = good;
  // The first byte after the header belongs to the sizes of record 0. The flip leaves the walk
  // from record to record whole, so list still returns 0 and only verify, which reads the data,
  // finds the damage.
  flippedSize[package.headerLength] = static_cast<char>(flippedSize[package.headerLength] ^ 0x04);
  // The cuts go from the end towards the front: 10 bytes short leaves record 3 without the end of
  // its data, record3 + 5 stops within its 8 bytes of sizes, and 300 bytes do not even hold the
  // header. All three break the layout, so list must fail with the same words as verify.
  const Case cases[] = {
      {"one flipped byte in a record's data", flipped, "record 3", 0},
      {"a flipped bit in a record's size", flippedSize, "record 0", 0},
      {"cut inside the last record", good.substr(0, good.size() - 10), "record 3 is cut", 1},
      {"cut inside a record's sizes", good.substr(0, record3 + 5), "record 3 is cut", 1},
      {"cut inside the header", good.substr(0, 300), "inside the header", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(m_folder / "bad.tedf", c.bytes);
    const ProgramResult verify = RunTessorPak({"verify", m_folder / "bad.tedf"});
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.out.find(c.expected), std::string::npos) << verify.out;
    EXPECT_NE(verify.out.find("FAILED"), std::string::npos) << verify.out;
    const ProgramResult list = RunTessorPak({"list", m_folder / "bad.tedf"});
    EXPECT_EQ(list.status, c.listStatus) << list.err;
    if (c.listStatus != 0) {
      EXPECT_NE(list.err.find(c.expected), std::string::npos) << list.err;
    }
  }
}

// The record cache through the binary: where it goes, that the rebuild it serves is the package
// a build without it makes, --no-cache, and a cache folder that cannot be written.
TEST_F(BuiltPackage, RecordCacheFolderRebuildAndNoCache) {
  // Each place has a folder of its own, home and home2 included, so a cache left by an earlier
  // case cannot make a later one pass. A relative XDG_CACHE_HOME is passed over in favour of
  // .cache under HOME.
  const struct {
    const char* name;
    std::map<std::string, std::string> env;
    std::string folder;  // where the cache must appear
  } places[] = {
      {"XdgCacheHome", {{"XDG_CACHE_HOME", m_folder / "xdg"}}, m_folder / "xdg/tessor"},
      {"HomeWhenUnset",
       {{"XDG_CACHE_HOME", ""}, {"HOME", m_folder / "home"}},
       m_folder / "home/.cache/tessor"},
      {"HomeWhenRelative",
       {{"XDG_CACHE_HOME", "relative"}, {"HOME", m_folder / "home2"}},
       m_folder / "home2/.cache/tessor"},
  };
  // The seed is needed for the comparison below: without it two builds of the same sources could
  // differ in their filler, and a wrong record from the cache could not be told from that.
  const std::vector<std::string> build = {"build", Project(), "-o", Package(), "--seed", "9"};
  std::vector<std::string> noCache = build;
  noCache.push_back("--no-cache");
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    ::unlink(Package().c_str());
    // The build without a cache has to come first. It makes the package the others are measured
    // against, and the check that no cache folder appeared means something only before a build
    // that creates one.
    const ProgramResult plain = RunTessorPak(noCache, "", place.env);
    EXPECT_EQ(plain.err, kMissingSentence);
    EXPECT_FALSE(PathExists(place.folder)) << "--no-cache wrote a cache";
    const std::string full = ReadFileBytes(Package());
    // Run 0 finds no cache and writes one; run 1 starts with that cache and with the package it
    // describes. Both must give the same bytes, messages and status as the full build.
    for (int run = 0; run < 2; ++run) {
      const ProgramResult cached = RunTessorPak(build, "", place.env);
      EXPECT_EQ(cached.status, plain.status);
      EXPECT_EQ(cached.out, plain.out);
      EXPECT_EQ(cached.err, kMissingSentence);
      // The comparison is made inside EXPECT_TRUE, so a failure prints a short line and not two
      // packages of some 200,000 bytes of noise.
      EXPECT_TRUE(ReadFileBytes(Package()) == full) << "run " << run;
      const std::optional<RecordCache> cache = CacheFolder(place.folder).Load(Package());
      ASSERT_TRUE(cache);
      // The cache records which package it belongs to, and this must be the file on disk now. The
      // check runs after each build, so a cache still describing the package of the run before
      // would fail it.
      EXPECT_EQ(std::optional(cache->Package()), CurrentIdentity(Package()));
      EXPECT_EQ(cache->Records().size(), m_existing.size());
    }
  }
}

TEST_F(BuiltPackage, ACacheFolderThatCannotBeWrittenIsOnlyAWarning) {
  WriteFileBytes(m_folder / "not-a-folder", "");
  const std::map<std::string, std::string> env = {{"XDG_CACHE_HOME", m_folder / "not-a-folder"}};
  const std::vector<std::string> build = {"build", Project(), "-o", Package(), "--seed", "9"};
  const ProgramResult cached = RunTessorPak(build, "", env);
  // Has to be read before the next build, which writes to the same path.
  const std::string package = ReadFileBytes(Package());
  std::vector<std::string> noCache = build;
  noCache.push_back("--no-cache");
  const ProgramResult plain = RunTessorPak(noCache, "", env);
  EXPECT_EQ(cached.status, plain.status);
  // Equal output means that the cache warning is not counted in the "warnings:" figure of the
  // summary. It appears on standard error alone, ahead of the usual sentence, and leaves the
  // status as it was.
  EXPECT_EQ(cached.out, plain.out);
  EXPECT_TRUE(package == ReadFileBytes(Package()));
  EXPECT_EQ(plain.err, kMissingSentence);
  EXPECT_EQ(cached.err,
            "tessor-pak build: warning: record cache not written, the next build will compress "
            "every file: Cannot create file \"" +
                m_folder / "not-a-folder/tessor\". Not a directory\n" + kMissingSentence);
}

TEST(EndToEnd, PasswordsComeFromFileStdinOrTheDefaultSetting) {
  TemporaryFolder folder;
  WriteFileBytes(folder / "a", "a");
  WriteFileBytes(folder / "list.tpk", ProjectText({folder / "a"}));
  WriteFileBytes(folder / "pw", "open sesame\r\n");
  ::mkdir((folder / "config").c_str(), 0700);
  ::mkdir((folder / "config/tessor").c_str(), 0700);
  WriteFileBytes(folder / "config/tessor/default-password", "from settings\n");
  const std::map<std::string, std::string> env = {{"XDG_CONFIG_HOME", folder / "config"}};
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string input;
    std::string password;
  };
  // The line end is not part of the password, be it CR LF or LF, and standard input is read as far
  // as its first line. The default case must stay last: every case writes p.tedf, and the verify
  // runs after the loop expect the package made with "from settings".
  const Case cases[] = {
      {"file", {"--password-file", folder / "pw"}, "", "open sesame"},
      {"stdin", {"--password-stdin"}, "typed\nsecond line\n", "typed"},
      {"default", {}, "", "from settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"build", folder / "list.tpk", "-o", folder / "p.tedf",
                                     "--use-password"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(RunTessorPak(args, c.input, env).status, 0);
    const TestPackage package = ReadTestPackage(ReadFileBytes(folder / "p.tedf"));
    EXPECT_EQ(package.passwordFlag, 0);
    // The package holds the MD5 of the password, so the test can tell which of the three sources
    // was used without a way to read the password back.
    EXPECT_EQ(package.digest, Md5Of(c.password));
  }
  WriteFileBytes(folder / "right", "from settings");
  WriteFileBytes(folder / "wrong", "not it");
  EXPECT_EQ(RunTessorPak({"verify", folder / "p.tedf", "--password-file", folder / "right"}).status,
            0);
  const ProgramResult wrong =
      RunTessorPak({"verify", folder / "p.tedf", "--password-file", folder / "wrong"});
  // A wrong password is reported like damage, with status 1 and the offset of the digest, since
  // the package was read and did not match. Status 2 is left for a password that could not be
  // obtained at all.
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.out.find("offset 2: the password digest"), std::string::npos) << wrong.out;
}

// verify takes the password from a pipe as build does: the first line of standard input.
TEST(EndToEnd, VerifyTakesThePasswordFromStandardInput) {
  TemporaryFolder folder;
  WriteFileBytes(folder / "a", "a");
  WriteFileBytes(folder / "list.tpk", ProjectText({folder / "a"}));
  WriteFileBytes(folder / "pw", "piped secret");
  ASSERT_EQ(RunTessorPak({"build", folder / "list.tpk", "-o", folder / "p.tedf", "--password-file",
                          folder / "pw"})
                .status,
            0);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string input;
    int status;
    std::string out;  // found on standard output
    std::string err;  // found on standard error
  };
  // WrongLine returns 1 because a comparison was made, NoLine returns 2 because there was nothing
  // to compare with. In BothSources the two sources hold the same right password and verify still
  // refuses, so the conflict is judged by the options and not by their content.
  const Case cases[] = {
      {"RightLine", {"--password-stdin"}, "piped secret\nmore\n", 0, "password digest matches", ""},
      {"RightLineWithCrLf",
       {"--password-stdin"},
       "piped secret\r\n",
       0,
       "password digest matches",
       ""},
      {"WrongLine", {"--password-stdin"}, "not it\n", 1, "offset 2: the password digest", ""},
      {"NoLine", {"--password-stdin"}, "", 2, "", "No password on standard input"},
      {"BothSources",
       {"--password-stdin", "--password-file", folder / "pw"},
       "piped secret\n",
       2,
       "",
       "give --password-file or --password-stdin, not both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"verify", folder / "p.tedf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramResult run = RunTessorPak(args, c.input);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

// --compressor, else the setting file beside the default password, else zlib; every choice
// makes a package that verify accepts, and each its own bytes.
TEST(EndToEnd, TheCompressorComesFromTheOptionTheSettingOrTheDefault) {
  TemporaryFolder folder;
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    // The numbers repeat every 97 lines, which gives the compressors long matches to find, so
    // their results differ in size. The noise in the second source would hardly set them apart.
    text += "line " + std::to_string(i % 97) + " of a level file\n";
  }
  WriteFileBytes(folder / "a", text);
  WriteFileBytes(folder / "b", Bytes(50000, 5));
  WriteFileBytes(folder / "list.tpk", ProjectText({folder / "a", folder / "b"}));
  ::mkdir((folder / "config").c_str(), 0700);
  ::mkdir((folder / "config/tessor").c_str(), 0700);
  const std::string setting = folder / "config/tessor/compressor";
  const std::map<std::string, std::string> env = {{"XDG_CONFIG_HOME", folder / "config"},
                                                  {"XDG_CACHE_HOME", folder / "cache"}};
  // All builds share the seed, the sources and the settings folder, so a difference between two
  // packages can come only from the compressor chosen. Each caller gives its own output name,
  // which keeps the earlier packages for comparison.
  const auto build = [&](const std::vector<std::string>& options, const std::string& output) {
    std::vector<std::string> args = {
        "build", folder / "list.tpk", "-o", folder / output, "--seed", "7", "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    return RunTessorPak(args, "", env);
  };
  for (const char* name : {"zlib", "fast", "smallest"}) {
    SCOPED_TRACE(name);
    // An ASSERT, because the three packages are read after the loop and the later checks would be
    // pointless without them.
    ASSERT_EQ(build({"--compressor", name}, name).status, 0);
    const ProgramResult verified =
        RunTessorPak({"verify", folder / name, "--project", folder / "list.tpk"});
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  }
  const std::string zlib = ReadFileBytes(folder / "zlib");
  const std::string fast = ReadFileBytes(folder / "fast");
  const std::string smallest = ReadFileBytes(folder / "smallest");
  EXPECT_NE(zlib, fast);
  EXPECT_LT(smallest.size(), zlib.size());
  // Must run before the setting file is written: with neither option nor setting, the result has
  // to be the zlib package byte for byte.
  EXPECT_EQ(build({}, "default").status, 0);
  EXPECT_EQ(ReadFileBytes(folder / "default"), zlib);

  WriteFileBytes(setting, "fast\n");
  ASSERT_EQ(build({}, "from-setting").status, 0);
  EXPECT_EQ(ReadFileBytes(folder / "from-setting"), fast);
  // The setting still says fast, so a package equal to the smallest one proves that the option
  // goes before the setting.
  ASSERT_EQ(build({"--compressor", "smallest"}, "option-wins").status, 0);
  EXPECT_EQ(ReadFileBytes(folder / "option-wins"), smallest);

  // A setting that names no compressor stops the build with 2 and no package, and zlib is not used
  // in its place. The message gives the path of the file, so the user can find what to change.
  WriteFileBytes(setting, "fastest\n");
  const ProgramResult refused = build({}, "refused");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("The compressor setting \"" + setting +
                             "\" holds neither zlib, fast nor smallest"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(PathExists(folder / "refused"));
  // The bad setting is still in place here, yet the message is about the option: the value on the
  // command line is judged even when the setting is wrong as well.
  const ProgramResult unknown = build({"--compressor", "best"}, "unknown");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("--compressor needs zlib, fast or smallest, not 'best'"),
            std::string::npos)
      << unknown.err;
}

TEST(EndToEnd, WithNoMissingFileListShowsPathsAndBuildSucceeds) {
  TemporaryFolder folder;
  // The name has a valid UTF-8 letter, c3 a9, and then the byte ff, which can never occur in
  // UTF-8. Paths are plain bytes, so both must get through the project file and the build.
  const std::string odd = folder / "caf\xc3\xa9 \xff.txt";
  WriteFileBytes(folder / "a", "alpha");
  WriteFileBytes(odd, "odd name");
  WriteFileBytes(folder / "list.tpk", ProjectText({folder / "a", odd}));
  const ProgramResult build =
      RunTessorPak({"build", folder / "list.tpk", "-o", folder / "p.tedf", "--quiet"});
  EXPECT_EQ(build.status, 0);
  EXPECT_EQ(build.out, "#> errors: 0 | warnings: 0\n");
  const ProgramResult text =
      RunTessorPak({"list", folder / "p.tedf", "--project", folder / "list.tpk"});
  EXPECT_NE(text.out.find("  " + folder / "a\n"), std::string::npos) << text.out;
  const ProgramResult json =
      RunTessorPak({"list", folder / "p.tedf", "--project", folder / "list.tpk", "--json"});
  EXPECT_NE(json.out.find("caf\xc3\xa9 \\u00ff.txt\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"pathHex\": \"" + HexOf(odd) + "\""), std::string::npos);
}

TEST(EndToEnd, ControlCharactersInPathsAreEscapedOnlyOnATerminal) {
  TemporaryFolder folder;
  // Holds an escape sequence that would turn a terminal red, and a bell. The project also lists a
  // path that does not exist with a sequence that clears the screen, because build prints only the
  // paths it could not pack.
  const std::string odd = folder / "red\x1b[31m\a.txt";
  WriteFileBytes(odd, "odd name");
  WriteFileBytes(folder / "list.tpk", ProjectText({odd, folder / "gone\x1b[2J"}));
  const std::string package = folder / "p.tedf";
  ASSERT_EQ(RunTessorPak({"build", folder / "list.tpk", "-o", package, "--quiet"}).status, 1);
  const std::string raw = folder / "gone\x1b[2J\n";
  const std::string escaped = folder / "gone\\033[2J\n";
  const ProgramResult piped =
      RunTessorPak({"build", folder / "list.tpk", "-o", package, "--quiet"});
  // Into a pipe the bytes go out unchanged, so a script can use the printed path to reach the
  // file. The same command on a terminal must show the escape byte as the four characters \033.
  EXPECT_EQ(piped.out, raw + "#> errors: 1 | warnings: 0\n");
  const ProgramResult shown =
      RunTessorPakOnTerminal({"build", folder / "list.tpk", "-o", package, "--quiet"});
  EXPECT_EQ(shown.status, 1) << shown.err;
  EXPECT_EQ(shown.out, escaped + "#> errors: 1 | warnings: 0\n");

  // A second project with the existing file alone. Records and items are then equal in number,
  // which list needs before it shows any path.
  WriteFileBytes(folder / "one.tpk", ProjectText({odd}));
  ASSERT_EQ(RunTessorPak({"build", folder / "one.tpk", "-o", package, "--quiet"}).status, 0);
  const ProgramResult listed =
      RunTessorPakOnTerminal({"list", package, "--project", folder / "one.tpk"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("  " + folder / "red\\033[31m\\a.txt\n"), std::string::npos)
      << listed.out;
  // Checks the whole output and not only the path, so an escape byte in any other part of it fails
  // too.
  EXPECT_EQ(listed.out.find('\x1b'), std::string::npos);
}

TEST(EndToEnd, AutosaveWritesTheProjectIntoTheDataFolderBesideTheProgram) {
  TemporaryFolder folder;
  WriteFileBytes(folder / "a", "a");
  WriteFileBytes(folder / "list.tpk", ProjectText({folder / "a", folder / "gone"}));
  // The saved file goes into the data folder beside the program, which test processes running at
  // the same time share. The process number in the name keeps them from reading or deleting each
  // other's file.
  const std::string name = "autosave-" + std::to_string(::getpid());
  const std::string saved =
      std::filesystem::path(TessorPakPath()).parent_path().string() + "/data/" + name + ".tpk";
  // The project is called list.tpk and the package carries the unique name, so the test also shows
  // that the autosave is named after the package.
  const ProgramResult build =
      RunTessorPak({"build", folder / "list.tpk", "-o", folder / (name + ".tedf"), "--autosave"});
  EXPECT_EQ(build.status, 1) << build.out;
  // The missing file is in the saved project as well: what is saved is the list as it was given,
  // not what could be packed. The saved file lies outside the temporary folder and has to be
  // removed by hand afterwards.
  EXPECT_EQ(ReadFileBytes(saved), ProjectText({folder / "a", folder / "gone"}));
  ::unlink(saved.c_str());
}

TEST(EndToEnd, EmptyListAndUnwritablePackageAreFailures) {
  TemporaryFolder folder;
  WriteFileBytes(folder / "empty.tpk", "");
  WriteFileBytes(folder / "a", "a");
  WriteFileBytes(folder / "list.tpk", ProjectText({folder / "a"}));
  const ProgramResult empty = RunTessorPak({"build", folder / "empty.tpk", "-o", folder / "p"});
  EXPECT_EQ(empty.status, 2);
  // An empty list is an error of its own, with status 2 and no package; it is not treated as a
  // project with zero files missing.
  EXPECT_EQ(empty.out,
            "ERR: List of files to add to the package - clear...\n"
            "#> errors: 1 | warnings: 0\n");
  EXPECT_FALSE(PathExists(folder / "p"));
  const ProgramResult nowhere =
      RunTessorPak({"build", folder / "list.tpk", "-o", folder / "no/such/p.tedf"});
  EXPECT_EQ(nowhere.status, 2);
  // rfind with position 0 can match only at the very start, so this checks that the output begins
  // with the text. The same form is used for the help and version output.
  EXPECT_EQ(nowhere.out.rfind("ERR: EFCreateError ", 0), 0u) << nowhere.out;
}

TEST(EndToEnd, UsageErrorsExitWithTwo) {
  TemporaryFolder folder;
  WriteFileBytes(folder / "list.tpk", "");
  const std::string project = folder / "list.tpk";
  // Covers missing and surplus operands, options without their value, an option given twice, a
  // value given to a plain switch, and two password sources at once. 4294967296 is 2 to the power
  // of 32, one more than the largest 32-bit seed, and must be refused rather than wrapped to 0.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"build", project},
      {"build", "-o", folder / "p.tedf"},
      {"build", project, "-o"},
      {"build", project, "-o", folder / "p", "--password-file", project, "--password-stdin"},
      {"build", project, "-o", folder / "p", "--seed", "12x"},
      {"build", project, "-o", folder / "p", "--seed", "4294967296"},
      {"build", project, "-o", folder / "p", "--password", "plain"},
      {"build", project, "-o", folder / "p", "-o", folder / "q"},
      {"list"},
      {"list", "a.tedf", "b.tedf"},
      {"list", "a.tedf", "--json=yes"},
      {"verify"},
      {"extract", "a.tedf"},
      {"extract", "a.tedf", "-d"},
      {"verify", "a.tedf", "--password-stdin", "--password-file", project},
      {"cache"},
      {"cache", "prune", "--max-age"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const std::string& arg : args) {
      joined += arg + " ";
    }
    SCOPED_TRACE(joined);
    const ProgramResult result = RunTessorPak(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("tessor-pak"), std::string::npos) << result.err;
    // The status alone would not be enough: building this empty project also ends with 2, but
    // prints an ERR line on standard output. Nothing on standard output shows that the command
    // line was refused before the project was built.
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(PathExists(folder / "p"));
  }
}

TEST(EndToEnd, UnreadableInputExitsWithTwoAndDamageWithOne) {
  TemporaryFolder folder;
  WriteFileBytes(folder / "junk", "this is no package");
  for (const std::string command : {"list", "verify", "extract"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> missing = {command, folder / "none.tedf"};
    std::vector<std::string> junk = {command, folder / "junk"};
    // Without -d, extract would stop at a usage error and not get as far as opening the file.
    if (command == "extract") {
      missing.insert(missing.end(), {"-d", folder / "x"});
      junk.insert(junk.end(), {"-d", folder / "x"});
    }
    const ProgramResult absent = RunTessorPak(missing);
    EXPECT_EQ(absent.status, 2);
    // The two streams are joined because the commands need not report on the same one; the test
    // asks only that the message appears.
    EXPECT_NE((absent.out + absent.err).find("Cannot open file"), std::string::npos);
    const ProgramResult damaged = RunTessorPak(junk);
    EXPECT_EQ(damaged.status, 1);
    // 0x74 is the letter t, the first byte of "this is no package", so the message must quote what
    // was found in the file. The file could be read, which makes this damage with status 1 and not
    // the 2 of a file that cannot be opened.
    EXPECT_NE((damaged.out + damaged.err).find("offset 0: signature is 0x74"), std::string::npos)
        << damaged.out << damaged.err;
  }
}

TEST(EndToEnd, HelpAndVersion) {
  const std::vector<std::vector<std::string>> cases = {{"--help"},
                                                       {"build", "--help"},
                                                       {"list", "--help"},
                                                       {"verify", "--help"},
                                                       {"extract", "--help"}};
  // Help that was asked for goes to standard output with status 0 and nothing on standard error,
  // unlike the usage errors, which do the reverse.
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front() + " " + args.back());
    const ProgramResult result = RunTessorPak(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Usage: tessor-pak", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
  }
  const ProgramResult version = RunTessorPak({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tessor-pak ", 0), 0u);
  EXPECT_NE(version.out.find("\nLicense: MIT"), std::string::npos) << version.out;
  EXPECT_NE(RunTessorPak({"build", "--help"}).out.find("tessor/default-password"),
            std::string::npos);
}

TEST(EndToEnd, CtrlCLeavesThePreviousPackageAndExits130) {
  TemporaryFolder folder;
  // Incompressible sources, listed many times over: seconds of work, so the signal always
  // comes while the build runs.
  WriteFileBytes(folder / "noise", Bytes(1 << 20, 11));
  // One file of 1,048,576 bytes listed 400 times makes about 419 million bytes to compress, while
  // the disk holds the source once.
  WriteFileBytes(folder / "list.tpk", ProjectText(std::vector<std::string>(400, folder / "noise")));
  WriteFileBytes(folder / "p.tedf", "previous package");
  const int pid = StartTessorPak({"build", folder / "list.tpk", "-o", folder / "p.tedf"});
  // The temporary file shows that the build has begun to write. A signal sent straight after the
  // start could arrive before there was anything to clean up, and the checks below would prove
  // little.
  ASSERT_TRUE(WaitInFolderUntil(folder.Path(), [&] { return HasTemporaryFiles(folder.Path()); }))
      << "the build never started writing";
  ::kill(pid, SIGINT);
  // 130 is 128 + 2, the number of SIGINT. The old package is intact because the new one grows
  // under a temporary name and would take the real name only when complete; the stopped build must
  // also remove that temporary file.
  EXPECT_EQ(WaitForExit(pid), 130);
  EXPECT_EQ(ReadFileBytes(folder / "p.tedf"), "previous package");
  EXPECT_FALSE(HasTemporaryFiles(folder.Path()));
}

}  // namespace
}  // namespace tessor::testing
