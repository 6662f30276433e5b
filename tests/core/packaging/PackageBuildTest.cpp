/*
 * Checks the package builder end to end: a test fills the list of source paths and a scripted
 * host's answers, runs a build, then reads back the written file, the report lines and the host
 * calls it recorded. The list, report, host and random generator are shared by whatever builds a
 * test runs, so a test that needs repeatable bytes must put the generator back to a known seed
 * before building again. Hooks on the host change the list, the options or even start another
 * build while one is running, which pins down what a build reads up front and what it reads as it
 * goes.
 */
#include "core/packaging/PackageBuild.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/base/Hex.h"
#include "core/base/Md5.h"
#include "tests/core/packaging/BuildFixture.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::ReadFileBytes;
using testing::TestPackage;
using testing::WriteFileBytes;

using testing::RandomBytes;

// GoogleTest makes a new fixture object for each test, so host answers, list entries and report
// lines set in one test do not reach the next.
class PackageBuildTest : public ::testing::Test, protected testing::BuildFixture {
 protected:
  // FixedSeedBuildsAreByteIdentical reseeds with this same number to repeat its first build;
  // change both together.
  PackageBuildTest() : BuildFixture(20261215) {}

  // Checks the header rules that hold whatever the seed. The checks are EXPECTs, so one broken
  // field does not hide the others.
  void ExpectHeaderInRange(const TestPackage& package) {
    EXPECT_EQ(package.signature, 0x50);
    EXPECT_GE(package.fillerLength, 64);
    EXPECT_LE(package.fillerLength, 191);
    // The 280 fixed bytes are signature 1, password flag 1, digest 16, cryptography flag 1 and
    // fixed filler 256, which leaves 5 for the filler length and the item count. With a filler
    // length of 64 the records start at 344, with 191 at 471.
    EXPECT_EQ(package.headerLength, 280u + package.fillerLength);
    for (unsigned char byte : package.fixedFiller + package.variableFiller) {
      // Filler bytes are drawn below 255, so 254 is the highest value that can appear in either
      // filler.
      EXPECT_NE(byte, 255);
    }
    EXPECT_EQ(package.fixedFiller.size(), 256u);
  }
};

TEST_F(PackageBuildTest, EmptyListReportsTwoLinesAndAsksNothing) {
  report.AppendLine("old line");
  host.packagePath = PackagePath();
  Build();
  // The whole report is compared, so this also shows that the old line was cleared before the
  // error was added.
  EXPECT_EQ(report.Lines(),
            (std::vector<std::string>{"ERR: List of files to add to the package - clear...",
                                      "#> errors: 1 | warnings: 0"}));
  // The empty list is noticed before the save dialog, so the user is not asked for a path that
  // would go unused.
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(testing::PathExists(PackagePath()));
}

TEST_F(PackageBuildTest, CancellingTheDialogEmptiesTheReportAndWritesNothing) {
  list.paths = {Source("a", "a")};
  report.AppendLine("old line");
  host.packagePath.reset();
  Build();
  // Cancelling leaves no summary line either: the report is cleared, and the build ends before it
  // has anything to count.
  EXPECT_EQ(report.LineCount(), 0u);
  EXPECT_EQ(host.calls, std::vector<std::string>{"ChoosePackagePath"});
  EXPECT_FALSE(host.progressMaximum.has_value());
}

TEST_F(PackageBuildTest, PackageReadsBackRecordForRecord) {
  const std::string text = "text text text text";
  const std::string noise = RandomBytes(50000, 7);
  // Three of the seven entries cannot be read (the missing file, the folder and the empty path),
  // which leaves four records. The repeated text.txt must give a second record, not be merged with
  // the first.
  list.paths = {Source("text.txt", text),
                folder / "missing.bin",
                Source("empty.bin", ""),
                Source("noise.bin", noise),
                folder.Path(),  // a folder counts as missing
                folder / "text.txt",
                ""};
  host.packagePath = PackagePath();
  host.password = "s3cret";
  Build();

  // A failed entry is reported as its bare path, in list order, so the empty entry shows up as an
  // empty line.
  EXPECT_EQ(report.Lines(), (std::vector<std::string>{folder / "missing.bin", folder.Path(), "",
                                                      "#> errors: 3 | warnings: 0"}));
  const std::string bytes = ReadFileBytes(PackagePath());
  const TestPackage package = testing::ReadTestPackage(bytes);
  ExpectHeaderInRange(package);
  // The header counts list entries, not records: 7 here against 4 records. A reader cannot use it
  // to tell how many records follow.
  EXPECT_EQ(package.itemCount, 7);
  const Md5Digest digest = Md5Of("s3cret");
  // This form of std::equal takes its length from the first range alone, so the package digest
  // must hold at least as many bytes as the computed one.
  EXPECT_TRUE(std::equal(digest.begin(), digest.end(), package.digest.begin()));
  // An ASSERT, because the loop and the checks after it index records 0 to 3.
  ASSERT_EQ(package.records.size(), 4u);
  const std::string expected[] = {text, "", noise, text};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(package.records[i].content, expected[i]);
    EXPECT_EQ(package.records[i].uncompressedSize, static_cast<std::int32_t>(expected[i].size()));
  }
  // The same source twice gives the same record.
  EXPECT_EQ(package.records[0].compressed, package.records[3].compressed);
  // An empty file: sizes 0 and 8, then the zlib stream of nothing: 16 bytes in all.
  EXPECT_EQ(
      HexOf(bytes.substr(package.headerLength + 8 + package.records[0].compressed.size(), 16)),
      "0000000008000000"
      "78da030000000001");
}

TEST_F(PackageBuildTest, EveryItemMissingLeavesOnlyTheHeader) {
  list.paths = {folder / "x", folder / "y"};
  host.packagePath = PackagePath();
  Build();
  const std::string bytes = ReadFileBytes(PackagePath());
  const TestPackage package = testing::ReadTestPackage(bytes);
  // With two entries missing nothing follows the header, yet the package is still written and its
  // item count stays 2.
  EXPECT_EQ(bytes.size(), package.headerLength);
  EXPECT_EQ(package.itemCount, 2);
  EXPECT_TRUE(package.records.empty());
  EXPECT_EQ(report.Lines().back(), "#> errors: 2 | warnings: 0");
}

TEST_F(PackageBuildTest, OptionFlagsAreZeroWhenOnAndOneToSixteenWhenOff) {
  list.paths = {Source("a", "a")};
  host.packagePath = PackagePath();
  for (bool usePassword : {false, true}) {
    for (bool useCryptography : {false, true}) {
      SCOPED_TRACE(::testing::Message() << usePassword << useCryptography);
      host.usePassword = usePassword;
      host.useCryptography = useCryptography;
      // Several seeds, so an off flag shows more than one of its values.
      for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        generator = RandomGenerator(RandomGenerator::FixedSeed(seed * 7919));
        Build();
        const TestPackage package = testing::ReadTestPackage(ReadFileBytes(PackagePath()));
        if (usePassword) {
          // Zero means the option is on. Off is a random value from 1 to 16, so a reader must test
          // for zero and not for one particular value.
          EXPECT_EQ(package.passwordFlag, 0);
        } else {
          EXPECT_GE(package.passwordFlag, 1);
          EXPECT_LE(package.passwordFlag, 16);
        }
        if (useCryptography) {
          EXPECT_EQ(package.cryptographyFlag, 0);
        } else {
          EXPECT_GE(package.cryptographyFlag, 1);
          EXPECT_LE(package.cryptographyFlag, 16);
        }
      }
    }
  }
}

TEST_F(PackageBuildTest, HeaderFieldsFollowTheGeneratorInFieldOrder) {
  list.paths = {Source("a", "a")};
  host.packagePath = PackagePath();
  // Fixing the seed makes the draws known, and both options are off in the fixture's defaults, so
  // both flags take a draw. Adding or reordering a draw in the builder shifts the values checked
  // below.
  generator = RandomGenerator(RandomGenerator::FixedSeed(12345));
  Build();
  const std::string bytes = ReadFileBytes(PackagePath());
  // Seed 12345 draws 6 and 4 below 16 (flags 7 and 5), then 20, 141, 161 below 255.
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 7);
  EXPECT_EQ(static_cast<unsigned char>(bytes[18]), 5);
  // The fixed filler starts right after the second flag; 20, 141 and 161 are 14, 8d and a1 in hex.
  EXPECT_EQ(HexOf(bytes.substr(19, 3)), "148da1");
}

TEST_F(PackageBuildTest, EmptyPasswordDigestsZeroBytes) {
  list.paths = {Source("a", "a")};
  host.packagePath = PackagePath();
  host.password.clear();
  Build();
  const TestPackage package = testing::ReadTestPackage(ReadFileBytes(PackagePath()));
  // This is the MD5 of empty input, so an empty password still stores a real digest and not
  // sixteen zeros. The digest is written although the password option is off.
  EXPECT_EQ(HexOf(std::string(package.digest.begin(), package.digest.end())),
            "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(PackageBuildTest, FixedSeedBuildsAreByteIdentical) {
  list.paths = {Source("a", RandomBytes(3000, 8)), folder / "missing", Source("b", "bbbb")};
  host.packagePath = PackagePath();
  Build();
  const std::string first = ReadFileBytes(PackagePath());
  // The first build used up draws, so without reseeding the second would go on from a later point
  // and get other flags and filler.
  generator = RandomGenerator(RandomGenerator::FixedSeed(20261215));
  Build();
  EXPECT_EQ(ReadFileBytes(PackagePath()), first);
}

// The kept file was checked byte for byte against a separate implementation of the format
// (generator, MD5 and zlib level 9) when it was made.
TEST_F(PackageBuildTest, FixedSeedBuildMatchesTheKeptPackage) {
  list.paths = {Source("h.txt", "hello\n"), folder / "none", Source("e.bin", "")};
  host.packagePath = PackagePath();
  host.usePassword = true;
  host.password = "pw";
  generator = RandomGenerator(RandomGenerator::FixedSeed(12345));
  Build();
  // Compressed data is compared as well, so a change of compression level fails here even when the
  // package still reads back correctly.
  EXPECT_EQ(ReadFileBytes(PackagePath()),
            ReadFileBytes(std::string(TESSOR_TEST_DATA_DIR) + "/core/seed-12345-password-on.tedf"));
}

TEST_F(PackageBuildTest, ClockSeededBuildsDifferOnlyInTheRandomFields) {
  list.paths = {Source("a", RandomBytes(3000, 9)), Source("b", "bbbb")};
  host.packagePath = PackagePath();
  // Replaces the fixture's fixed seed, so that the two builds below draw different values.
  generator = RandomGenerator();
  Build();
  const TestPackage first = testing::ReadTestPackage(ReadFileBytes(PackagePath()));
  Build();
  const TestPackage second = testing::ReadTestPackage(ReadFileBytes(PackagePath()));
  EXPECT_EQ(first.signature, second.signature);
  EXPECT_EQ(first.digest, second.digest);
  EXPECT_EQ(first.itemCount, second.itemCount);
  ASSERT_EQ(first.records.size(), second.records.size());
  for (std::size_t i = 0; i < first.records.size(); ++i) {
    EXPECT_EQ(first.records[i].compressed, second.records[i].compressed);
  }
  // Flags and filler length are not compared, because with so few possible values they may match
  // by chance. A match of all 256 filler bytes is practically impossible.
  EXPECT_NE(first.fixedFiller, second.fixedFiller);
}

TEST_F(PackageBuildTest, HostIsAskedInBuildOrder) {
  list.paths = {Source("a", "a"), folder / "missing"};
  host.packagePath = PackagePath();
  host.useAutosave = true;
  Build();
  // Each entry takes two BetweenSteps calls with SetProgress between them, and the missing one is
  // no exception. Entry n, counted from 1, therefore has calls 2n-1 and 2n, which is how the hooks
  // in later tests pick their moment.
  const std::vector<std::string> expected = {
      "ChoosePackagePath", "UsePassword", "PasswordText", "UseCryptography", "SetProgressMaximum",
      "BetweenSteps",      "SetProgress", "BetweenSteps", "BetweenSteps",    "SetProgress",
      "BetweenSteps",      "UseAutosave", "Autosave"};
  EXPECT_EQ(host.calls, expected);
  // The gauge counts positions from zero, so two entries give a maximum of 1.
  EXPECT_EQ(host.progressMaximum, 1);
  EXPECT_EQ(host.progress, (std::vector<std::int32_t>{0, 1}));
}

// A front end whose list travels with its files (a project file) has relative entries found in
// its folder; the report still names each entry as the list holds it.
TEST_F(PackageBuildTest, RelativeEntriesAreFoundInTheSourceFolder) {
  // The folder must exist before Source writes sub/c into it.
  ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0700), 0);
  const std::string absolute = Source("b", "bravo");
  Source("a", "alpha");
  Source("sub/c", "charlie");
  // Run with one worker and with three: the records must come out in list order however the
  // reading is shared out.
  for (const unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(workers);
    report.ClearReport();
    // Of six entries, "gone" and the empty one fail. The empty entry still counts as missing
    // although a source folder is set, and "./a" reads the same file as "a".
    list.paths = {"a", "gone", absolute, "sub/c", "", "./a"};
    host.sourceFolder = folder.Path();
    host.packagePath = PackagePath();
    BuildResources resources;
    resources.workers = workers;
    RunScripted(list, report, host, generator, resources);
    EXPECT_EQ(report.Lines(), (std::vector<std::string>{"gone", "", "#> errors: 2 | warnings: 0"}));
    const TestPackage package = testing::ReadTestPackage(ReadFileBytes(PackagePath()));
    EXPECT_EQ(package.itemCount, 6);
    ASSERT_EQ(package.records.size(), 4u);
    EXPECT_EQ(package.records[0].content, "alpha");
    EXPECT_EQ(package.records[1].content, "bravo");
    EXPECT_EQ(package.records[2].content, "charlie");
    EXPECT_EQ(package.records[3].content, "alpha");
  }
}

// A long item read at its step tells how much of it is in after every piece, so a progress
// display moves during one large file.
TEST_F(PackageBuildTest, ItemBytesAreToldPieceByPieceAtTheStep) {
  constexpr std::uint64_t kMiB = 1 << 20;
  list.paths = {Source("small", "small"), Source("large", std::string(3 * kMiB + kMiB / 2, 'x'))};
  host.packagePath = PackagePath();
  BuildResources resources;
  // The large item is 3.5 MiB, so a limit of 4 MiB keeps it below the threshold. The totals start
  // again for each item: 5 for the small one, then 1, 2, 3 and 3.5 MiB.
  resources.inlineItemBytes = 4 * kMiB;  // read at its step, not on the item thread
  Build(resources);
  EXPECT_EQ(host.itemBytes,
            (std::vector<std::uint64_t>{5, kMiB, 2 * kMiB, 3 * kMiB, 3 * kMiB + kMiB / 2}));
}

TEST_F(PackageBuildTest, OneItemSetsTheGaugeMaximumToZero) {
  list.paths = {Source("a", "a")};
  host.packagePath = PackagePath();
  Build();
  EXPECT_EQ(host.progressMaximum, 0);
  EXPECT_EQ(host.progress, std::vector<std::int32_t>{0});
}

TEST_F(PackageBuildTest, AutosaveFollowsTheCheckBoxAsItStandsAfterTheLastEntry) {
  list.paths = {Source("a", "a")};
  host.packagePath = PackagePath();
  std::vector<std::string> autosaved;
  host.onAutosave = [&](const std::string& path) { autosaved.push_back(path); };
  // The option is switched on only while the build is running, so a builder that read it at the
  // start would save nothing.
  host.onBetweenSteps = [&](int) { host.useAutosave = true; };  // checked during the build
  Build();
  EXPECT_EQ(autosaved, std::vector<std::string>{PackagePath()});
  EXPECT_EQ(report.Lines(), std::vector<std::string>{"#> errors: 0 | warnings: 0"});
}

TEST_F(PackageBuildTest, AnExistingPackageIsReplaced) {
  // The old file is longer than the new one, whose header is at most 471 bytes. Were the file not
  // cut short, old bytes would remain after the single record.
  WriteFileBytes(PackagePath(), std::string(5000, 'o'));
  list.paths = {Source("a", "a")};
  host.packagePath = PackagePath();
  Build();
  const TestPackage package = testing::ReadTestPackage(ReadFileBytes(PackagePath()));
  ASSERT_EQ(package.records.size(), 1u);
  EXPECT_EQ(package.records[0].content, "a");
}

// The host lets other commands run between two entries, as the window does.
TEST_F(PackageBuildTest, ShrinkingTheListEndsTheBuildAtTheFirstLostPosition) {
  list.paths = {folder / "m0", Source("a", "a"), folder / "m2", Source("b", "b"), Source("c", "c")};
  host.packagePath = PackagePath();
  host.onBetweenSteps = [&](int call) {
    // Two calls per entry make call 6 the end of position 2, so position 3 is the first to be
    // looked up in the emptied list.
    if (call == 6) {  // after the third entry
      list.paths.clear();
    }
  };
  Build();
  // The failed lookup ends the build with the error as its last line, and no summary follows.
  EXPECT_EQ(report.Lines(),
            (std::vector<std::string>{
                folder / "m0", folder / "m2",
                "ERR: EStringListError ошибка с сообщением : List index out of bounds (3)"}));
  EXPECT_EQ(host.progress, (std::vector<std::int32_t>{0, 1, 2}));
}

TEST_F(PackageBuildTest, ReplacedItemsAreBuiltWhereTheLoopHasNotBeenYet) {
  list.paths = {Source("a", "first"), Source("b", "second"), Source("c", "third")};
  host.packagePath = PackagePath();
  const std::string replacement = Source("r", "replacement");
  host.onBetweenSteps = [&](int call) {
    if (call == 2) {  // after the first entry: a project is loaded, and it is longer
      // The entry count stays at 3, but paths are looked up when their turn comes: position 0 is
      // already built, positions 1 and 2 use the new list and position 3 is ignored.
      list.paths = {replacement, replacement, replacement, replacement};
    }
  };
  Build();
  const TestPackage package = testing::ReadTestPackage(ReadFileBytes(PackagePath()));
  EXPECT_EQ(package.itemCount, 3);  // taken before the loop; added items are not built
  ASSERT_EQ(package.records.size(), 3u);
  EXPECT_EQ(package.records[0].content, "first");
  EXPECT_EQ(package.records[1].content, "replacement");
  EXPECT_EQ(package.records[2].content, "replacement");
}

TEST_F(PackageBuildTest, ASecondBuildRunsWholeInsideTheFirst) {
  list.paths = {folder / "missing-1", Source("a", "aaaa"), folder / "missing-2"};
  host.packagePath = PackagePath();
  const std::string innerPath = folder / "inner.tedf";
  std::uint32_t seed = 100;
  // The lambda holds the local counter by reference, so setting seed back to 100 further down
  // makes the same generator repeat the outer build's draws.
  generator = RandomGenerator([&seed] { return seed++; });
  std::vector<std::string> autosaved;
  host.useAutosave = true;
  host.onAutosave = [&](const std::string& path) { autosaved.push_back(path); };
  bool nested = false;
  host.onBetweenSteps = [&](int call) {
    // The inner build uses the same host and so the same hook; the flag keeps it from starting a
    // further build.
    if (call == 2 && !nested) {
      nested = true;
      host.packagePath = innerPath;  // the second build's dialog answer
      Build();
    }
  };
  Build();

  // The inner build cleared the report and left its own lines; the outer one goes on below.
  EXPECT_EQ(report.Lines(),
            (std::vector<std::string>{folder / "missing-1", folder / "missing-2",
                                      "#> errors: 2 | warnings: 0", folder / "missing-2",
                                      "#> errors: 2 | warnings: 0"}));
  // Each build autosaves under its own package, although the inner one answered the dialog last.
  EXPECT_EQ(autosaved, (std::vector<std::string>{innerPath, PackagePath()}));

  // The outer build drew everything before the inner one reseeded: its package is what a
  // build alone with its seed gives.
  const std::string outer = ReadFileBytes(PackagePath());
  host.onBetweenSteps = nullptr;
  // The host still holds the inner path, so it must be set back or the comparison build would
  // write to inner.tedf.
  host.packagePath = PackagePath();
  seed = 100;
  Build();
  EXPECT_EQ(ReadFileBytes(PackagePath()), outer);
  EXPECT_TRUE(testing::PathExists(innerPath));
}

TEST_F(PackageBuildTest, ASecondBuildOfTheSameFileIsRefusedWhileTheFirstWrites) {
  list.paths = {Source("a", "aaaa"), Source("b", "bbbb")};
  host.packagePath = PackagePath();
  std::vector<std::string> innerLines;
  bool nested = false;
  host.onBetweenSteps = [&](int call) {
    // At the first call the outer build already has its package open, so the inner build, given
    // the same path, cannot create it.
    if (call == 1 && !nested) {
      nested = true;
      Build();
      innerLines = report.Lines();
    }
  };
  Build();
  ASSERT_EQ(innerLines.size(), 1u);
  // Finding the text at position 0 makes this a prefix test; whatever follows the path and full
  // stop is left unchecked.
  EXPECT_EQ(innerLines[0].rfind("ERR: EFCreateError ошибка с сообщением : Cannot create file \"" +
                                    PackagePath() + "\". ",
                                0),
            0u)
      << innerLines[0];
  // The inner failure does not add to the outer build's error count, and the outer package is
  // still complete with both records.
  EXPECT_EQ(report.Lines().back(), "#> errors: 0 | warnings: 0");
  EXPECT_EQ(testing::ReadTestPackage(ReadFileBytes(PackagePath())).records.size(), 2u);
}

}  // namespace
}  // namespace tessor
