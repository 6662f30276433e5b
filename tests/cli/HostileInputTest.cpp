// Drives the real tessor-pak binary the way a hostile tester or a busy build server would:
// inputs that are not regular files, endless sources, signals, a vanished reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/Md5.h"
#include "tests/cli/ProgramRun.h"
#include "tests/support/FolderWatch.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor::testing {
namespace {

std::string ProjectText(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    text += path + "\r\n";
  }
  return text;
}

bool HasHiddenFile(const std::string& folder) {
  for (const std::string& name : testing::SortedNamesIn(folder)) {
    if (name.front() == '.') {
      return true;
    }
  }
  return false;
}

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(folder / "a", "alpha");
    WriteFileBytes(Project(), ProjectText({folder / "a"}));
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    ::mkdir((folder / "dir").c_str(), 0700);
  }

  std::string Project() const { return folder / "list.tpk"; }
  std::string Package() const { return folder / "p.tedf"; }

  // Runs with standard input from inputPath and standard output into a file; returns the run
  // with its output filled in.
  ProgramResult Run(const std::vector<std::string>& args,
                    const std::string& inputPath = "/dev/null") {
    const std::string outPath = folder / "stdout";
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramResult result = RunTessorPakWithStreams(args, inputPath, out);
    ::close(out);
    result.out = ReadFileBytes(outPath);
    ::unlink(outPath.c_str());
    return result;
  }

  TemporaryFolder folder;
};

// Every password source that cannot be read is a clear message and exit 2: before, a folder
// aborted the program, and /dev/zero grew until the machine ran out of memory.
TEST_F(HostileInput, UnreadablePasswordSourcesAreRefused) {
  WriteFileBytes(folder / "long", std::string(5000, 'x'));
  ASSERT_EQ(Run({"build", Project(), "-o", Package()}).status, 0);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"FolderForBuild",
       {"build", Project(), "-o", folder / "q", "--password-file", folder / "dir"},
       "/dev/null",
       "Is a directory"},
      {"FolderForVerify",
       {"verify", Package(), "--password-file", folder / "dir"},
       "/dev/null",
       "Is a directory"},
      {"EndlessDevice",
       {"build", Project(), "-o", folder / "q", "--password-file", "/dev/zero"},
       "/dev/null",
       "Not a regular file"},
      {"Fifo",
       {"verify", Package(), "--password-file", folder / "fifo"},
       "/dev/null",
       "Not a regular file"},
      {"TooLong",
       {"build", Project(), "-o", folder / "q", "--password-file", folder / "long"},
       "/dev/null",
       "is longer than 4096 bytes"},
      {"EndlessStdin",
       {"build", Project(), "-o", folder / "q", "--password-stdin"},
       "/dev/zero",
       "longer than 4096 bytes"},
      {"NoLineOnStdin",
       {"build", Project(), "-o", folder / "q", "--password-stdin"},
       "/dev/null",
       "No password on standard input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult run = Run(c.args, c.input);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(PathExists(folder / "q"));
  }
}

TEST_F(HostileInput, AnEmptyLineOnStdinIsAnExplicitEmptyPassword) {
  WriteFileBytes(folder / "newline", "\n");
  const ProgramResult run =
      Run({"build", Project(), "-o", Package(), "--password-stdin"}, folder / "newline");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadTestPackage(ReadFileBytes(Package())).digest, Md5Of(""));
}

// A project file must be a regular file: /dev/zero used to grow without end, a FIFO to hang.
TEST_F(HostileInput, AProjectThatIsNotARegularFileIsRefused) {
  ASSERT_EQ(Run({"build", Project(), "-o", Package()}).status, 0);
  for (const std::string& project : {std::string("/dev/zero"), folder / "fifo"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"build", project, "-o", folder / "q"},
          std::vector<std::string>{"list", Package(), "--project", project},
          std::vector<std::string>{"verify", Package(), "--project", project}}) {
      SCOPED_TRACE(args.front() + " " + project);
      const ProgramResult run = Run(args);
      EXPECT_EQ(run.status, 2) << run.err;
      EXPECT_NE(run.err.find("Not a regular file"), std::string::npos) << run.err;
    }
  }
}

// Devices and FIFOs in a project fail the build at their step instead of becoming empty
// records behind a successful build; verify compares without waiting on a FIFO.
TEST_F(HostileInput, SourcesThatAreNotRegularFilesFailTheBuild) {
  WriteFileBytes(Project(), ProjectText({folder / "a", "/dev/urandom"}));
  const ProgramResult build = Run({"build", Project(), "-o", Package()});
  EXPECT_EQ(build.status, 2);
  EXPECT_EQ(build.out,
            "ERR: EFOpenError ошибка с сообщением : Cannot open file \"/dev/urandom\". "
            "Not a regular file\n");
  EXPECT_FALSE(PathExists(Package()));

  WriteFileBytes(Project(), ProjectText({folder / "a"}));
  ASSERT_EQ(Run({"build", Project(), "-o", Package()}).status, 0);
  WriteFileBytes(folder / "other.tpk", ProjectText({folder / "fifo"}));
  const ProgramResult verify = Run({"verify", Package(), "--project", folder / "other.tpk"});
  EXPECT_EQ(verify.status, 1) << verify.err;
}

TEST_F(HostileInput, AFifoWithoutAReaderAsTheOutputFailsAtOnce) {
  const ProgramResult run = Run({"build", Project(), "-o", folder / "fifo"});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.out.find("EFCreateError"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("No such device or address"), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo"));
}

// diff meets damaged and unreadable packages on either side: the reader's words on standard
// error, nothing on standard output, exit 2 (as cmp gives for trouble), never a crash or a wait.
TEST_F(HostileInput, DiffOfDamagedOrUnreadablePackagesFailsWithTheReadersWords) {
  WriteFileBytes(folder / "b", "bravo");
  WriteFileBytes(Project(), ProjectText({folder / "a", folder / "b"}));
  ASSERT_EQ(Run({"build", Project(), "-o", Package()}).status, 0);
  const std::string good = ReadFileBytes(Package());
  WriteFileBytes(folder / "cut.tedf", good.substr(0, good.size() - 3));
  std::string checksum = good;
  checksum.back() = static_cast<char>(checksum.back() ^ 0x55);
  WriteFileBytes(folder / "checksum.tedf", checksum);
  WriteFileBytes(folder / "text.tedf", "not a package");
  WriteFileBytes(folder / "empty.tedf", "");
  const struct {
    const char* name;
    std::string path;
    std::string message;
  } cases[] = {
      {"Cut", folder / "cut.tedf", "is cut or its compressed size is wrong"},
      {"BadChecksum", folder / "checksum.tedf", ": record 1: "},
      {"NotAPackage", folder / "text.tedf", "offset 0: signature is 0x6e"},
      {"Empty", folder / "empty.tedf", "offset 0: the file is empty"},
      {"Fifo", folder / "fifo", "Not a regular file"},
      {"EndlessDevice", "/dev/zero", "Not a regular file"},
      {"Folder", folder / "dir", "Is a directory"},
  };
  for (const auto& c : cases) {
    for (const bool asOld : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (asOld ? " as old" : " as new"));
      const ProgramResult run =
          Run({"diff", asOld ? c.path : Package(), asOld ? Package() : c.path});
      EXPECT_EQ(run.status, 2) << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind("tessor-pak diff: ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
  }
}

// extract -o - into a pipe nobody reads: the write fails, the program says so and exits 2
// instead of dying of SIGPIPE; a reader that takes everything gets exactly the entry's bytes.
TEST_F(HostileInput, ExtractToAVanishedReaderOfStandardOutputFailsCleanly) {
  WriteFileBytes(folder / "large", RandomBytes(4 << 20, 9));
  WriteFileBytes(Project(), ProjectText({folder / "a", folder / "large"}));
  ASSERT_EQ(Run({"build", Project(), "-o", Package()}).status, 0);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);
  const ProgramResult run = RunTessorPakWithStreams(
      {"extract", Package(), "--index", "1", "-o", "-"}, "/dev/null", pipeEnds[1]);
  ::close(pipeEnds[1]);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("tessor-pak extract: standard output took no more bytes"),
            std::string::npos)
      << run.err;

  const ProgramResult whole = Run({"extract", Package(), "--index", "1", "-o", "-"});
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_TRUE(whole.out == ReadFileBytes(folder / "large"));
}

// A reader of standard output that goes away (`| head -1`) must not kill the build half-way.
TEST_F(HostileInput, AVanishedReaderOfStandardOutputDoesNotStopTheBuild) {
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) {
    lines.push_back(folder / ("missing-" + std::to_string(i)));  // a long report
  }
  lines.push_back(folder / "a");
  WriteFileBytes(Project(), ProjectText(lines));
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);
  const ProgramResult run =
      RunTessorPakWithStreams({"build", Project(), "-o", Package()}, "/dev/null", pipeEnds[1]);
  ::close(pipeEnds[1]);
  EXPECT_NE(run.status, 128 + SIGPIPE);
  const TestPackage package = ReadTestPackage(ReadFileBytes(Package()));
  EXPECT_EQ(package.itemCount, 2001);
  ASSERT_EQ(package.records.size(), 1u);
  EXPECT_EQ(package.records[0].content, "alpha");
}

// Several large incompressible sources: seconds of work, so each signal comes while the
// command runs. Afterwards only what was there before, or complete files, are left.
class StoppedBySignal : public HostileInput, public ::testing::WithParamInterface<int> {
 protected:
  void WriteLargeProject() {
    WriteFileBytes(folder / "noise", RandomBytes(4 << 20, 5));
    WriteFileBytes(Project(), ProjectText(std::vector<std::string>(60, folder / "noise")));
  }

  void WaitForHiddenFile(const std::string& where) {
    ASSERT_TRUE(WaitInFolderUntil(where, [&] { return HasHiddenFile(where); }))
        << "the command never started writing";
  }
};

TEST_P(StoppedBySignal, BuildLeavesOnlyThePreviousPackage) {
  WriteLargeProject();
  WriteFileBytes(Package(), "previous package");
  const std::vector<std::string> before = testing::SortedNamesIn(folder.Path());
  const int pid = StartTessorPak({"build", Project(), "-o", Package()});
  WaitForHiddenFile(folder.Path());
  ::kill(pid, GetParam());
  EXPECT_EQ(WaitForExit(pid), 128 + GetParam());
  EXPECT_EQ(ReadFileBytes(Package()), "previous package");
  EXPECT_EQ(testing::SortedNamesIn(folder.Path()), before);
}

TEST_P(StoppedBySignal, BuildOfANewPackageLeavesNothing) {
  WriteLargeProject();
  const std::vector<std::string> before = testing::SortedNamesIn(folder.Path());
  const int pid = StartTessorPak({"build", Project(), "-o", Package()});
  WaitForHiddenFile(folder.Path());
  ::kill(pid, GetParam());
  EXPECT_EQ(WaitForExit(pid), 128 + GetParam());
  EXPECT_EQ(testing::SortedNamesIn(folder.Path()), before);
}

TEST_P(StoppedBySignal, ExtractLeavesOnlyCompleteFiles) {
  // Few records, each large and quick to compress, so the signal lands inside a record.
  WriteFileBytes(folder / "zeros", std::string(64 << 20, '\0'));
  WriteFileBytes(Project(), ProjectText(std::vector<std::string>(4, folder / "zeros")));
  ASSERT_EQ(Run({"build", Project(), "-o", Package(), "--quiet"}).status, 0);
  ::unlink((folder / "zeros").c_str());
  const std::string out = folder / "out";
  ::mkdir(out.c_str(), 0700);
  const int pid = StartTessorPak({"extract", Package(), "-d", out});
  WaitForHiddenFile(out);
  ::kill(pid, GetParam());
  EXPECT_EQ(WaitForExit(pid), 128 + GetParam());
  EXPECT_FALSE(HasHiddenFile(out));
  for (const std::string& name : testing::SortedNamesIn(out)) {
    EXPECT_EQ(std::filesystem::file_size(out + "/" + name), 64u << 20) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedBySignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace tessor::testing
