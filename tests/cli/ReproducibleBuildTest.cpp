// SOURCE_DATE_EPOCH: byte-identical packages from a build server without a flag, small deltas.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/ProgramRun.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

// Bytes that zlib cannot shrink much, so a package is about as large as its sources.
std::string Noise(std::size_t count, unsigned seed) {
  std::string bytes(count, '\0');
  unsigned state = seed;
  // A linear congruential generator whose unsigned state wraps modulo 2^32, so a seed gives the
  // same bytes on every run. The top byte is taken because the low bits of such a generator repeat
  // after short periods. Seed 1 gives the state 1103527590, whose top byte is 65.
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

class ReproducibleBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string project;
    for (int i = 0; i < 8; ++i) {
      const std::string name = "part" + std::to_string(i) + ".bin";
      // Each part has its own seed, so no two start from the same state. Eight parts of 512 KiB
      // make 4 MiB, the size the delta test counts on.
      WriteFileBytes(m_folder / name, Noise(512 * 1024, static_cast<unsigned>(i) + 1));
      project += name + "\r\n";
    }
    WriteFileBytes(m_folder / "game.tpk", project);
  }

  // Returns the run unchecked, so that tests of refused builds can use it too; the extra options
  // go after the fixed ones.
  ProgramResult Build(const std::string& package, const std::map<std::string, std::string>& env,
                      const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"build", m_folder / "game.tpk", "-o", m_folder / package};
    args.insert(args.end(), more.begin(), more.end());
    return RunTessorPak(args, "", env);
  }

  TemporaryFolder m_folder;
};

TEST_F(ReproducibleBuild, TwoBuildsWithTheSameSourceDateEpochAreByteIdentical) {
  const std::map<std::string, std::string> env = {{"SOURCE_DATE_EPOCH", "1700000000"}};
  ASSERT_EQ(Build("one.tedf", env).status, 0);
  // The second build also goes without the cache and with a single job, so equal bytes show that
  // neither setting reaches the package.
  ASSERT_EQ(Build("two.tedf", env, {"--no-cache", "--jobs", "1"}).status, 0);
  // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes of package bytes.
  EXPECT_TRUE(ReadFileBytes(m_folder / "one.tedf") == ReadFileBytes(m_folder / "two.tedf"));
  // The same seed as --seed with the value itself.
  ASSERT_EQ(Build("seeded.tedf", {}, {"--seed", "1700000000"}).status, 0);
  EXPECT_TRUE(ReadFileBytes(m_folder / "one.tedf") == ReadFileBytes(m_folder / "seeded.tedf"));
}

TEST_F(ReproducibleBuild, SeedWinsOverTheVariableWhateverItHolds) {
  ASSERT_EQ(Build("seeded.tedf", {}, {"--seed", "9"}).status, 0);
  // The second value would end a build without --seed with status 2, so a success here shows that
  // the flag keeps it from mattering.
  for (const char* value : {"1700000000", "not a number"}) {
    const ProgramResult run = Build("epoch.tedf", {{"SOURCE_DATE_EPOCH", value}}, {"--seed", "9"});
    // This has to stop the test: both rounds write epoch.tedf, and after a failed second run the
    // comparison could pass on the first round's package.
    ASSERT_EQ(run.status, 0) << value << ": " << run.err;
    EXPECT_TRUE(ReadFileBytes(m_folder / "seeded.tedf") == ReadFileBytes(m_folder / "epoch.tedf"))
        << value;
  }
}

TEST_F(ReproducibleBuild, AMalformedValueIsRefusedNamingTheVariableAndNothingIsWritten) {
  // The empty string is among them: a variable that is set but empty is an error, not the same as
  // an unset one. The trailing space in the last value is refused as well, not trimmed.
  for (const char* value : {"", "-1", "1.5", "soon", "17 "}) {
    const ProgramResult run = Build("never.tedf", {{"SOURCE_DATE_EPOCH", value}});
    EXPECT_EQ(run.status, 2) << value;
    EXPECT_NE(run.err.find("SOURCE_DATE_EPOCH"), std::string::npos) << run.err;
    EXPECT_FALSE(PathExists(m_folder / "never.tedf")) << value;
  }
}

TEST_F(ReproducibleBuild, OneChangedFileGivesAnXdelta3DeltaUnderOnePercent) {
  if (std::system("command -v xdelta3 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xdelta3 is not installed (bash scripts/install-deps.sh test)";
  }
  const std::map<std::string, std::string> env = {{"SOURCE_DATE_EPOCH", "1700000000"}};
  ASSERT_EQ(Build("before.tedf", env).status, 0);
  // One file of eight changes a little in its middle; its record and everything after it
  // move, but the header stays, as the seed does.
  std::string part = ReadFileBytes(m_folder / "part3.bin");
  // Five bytes replace five, so the source keeps its length and only its content differs.
  part.replace(200000, 5, "XXXXX");
  WriteFileBytes(m_folder / "part3.bin", part);
  ASSERT_EQ(Build("after.tedf", env).status, 0);
  // The option -e encodes, -f overwrites an existing output and -s names the old package as the
  // source to copy from. The quotes keep each path one word for the shell.
  const std::string command = "xdelta3 -e -f -s '" + m_folder / "before.tedf" + "' '" +
                              m_folder / "after.tedf" + "' '" + m_folder / "delta" + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::size_t packageSize = ReadFileBytes(m_folder / "after.tedf").size();
  const std::size_t deltaSize = ReadFileBytes(m_folder / "delta").size();
  // The parts alone come to 4 MiB, so the package must be larger than that. This keeps the
  // percentage below meaningful: one percent is then more than 41943 bytes.
  ASSERT_GT(packageSize, std::size_t{4} << 20);
  // Multiplying the delta by 100 avoids an integer division, which would round the limit down.
  EXPECT_LT(deltaSize * 100, packageSize) << deltaSize << " bytes of delta";
}

}  // namespace
}  // namespace tessor::testing
