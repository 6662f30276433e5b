// tessor-pak watch, the real program: each test waits for the lines it says on standard error
// (with a generous limit, only reached when it is stuck), never for a fixed time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "tests/cli/ProgramRun.h"
#include "tests/support/FolderWatch.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

constexpr auto kPatience = std::chrono::seconds(60);

// A running `tessor-pak watch` whose standard error the test reads line by line; killed and
// collected at the end if the test has not ended it.
class WatchProcess {
 public:
  explicit WatchProcess(const std::vector<std::string>& args) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    m_errors = FileDescriptor(ends[0]);
    const FileDescriptor writeEnd(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 2);
    std::vector<std::string> all = {"watch"};
    all.insert(all.end(), args.begin(), args.end());
    PreparedRun run = PrepareRun(all, {});
    std::vector<char*> argv = Pointers(run.argv);
    std::vector<char*> envp = Pointers(run.envp);
    const int error =
        posix_spawn(&m_pid, run.argv[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
      throw std::runtime_error(std::string("cannot start tessor-pak: ") + std::strerror(error));
    }
  }
  WatchProcess(const WatchProcess&) = delete;
  WatchProcess& operator=(const WatchProcess&) = delete;
  ~WatchProcess() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      WaitForExit(m_pid);
    }
  }

  // The next line holding text; every line read until then is kept in Told. Empty when the
  // program ends or says nothing of the kind for a minute.
  std::string NextLineWith(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      const std::size_t end = m_pending.find('\n');
      if (end != std::string::npos) {
        std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        m_told += line + "\n";
        if (line.find(text) != std::string::npos) {
          return line;
        }
        continue;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      struct pollfd ready {
        m_errors.Get(), POLLIN, 0
      };
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
        return {};
      }
      char buffer[4096];
      const ssize_t count = ::read(m_errors.Get(), buffer, sizeof buffer);
      if (count <= 0) {
        return {};
      }
      m_pending.append(buffer, static_cast<std::size_t>(count));
    }
  }

  // Sends signal and waits for the program to end; its exit status. What it said until its
  // end is then in Told.
  int Stop(int signal) {
    ::kill(m_pid, signal);
    const int status = WaitForExit(m_pid);
    m_pid = -1;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(m_errors.Get(), buffer, sizeof buffer)) > 0) {
      m_pending.append(buffer, static_cast<std::size_t>(count));
    }
    m_told += m_pending;
    m_pending.clear();
    return status;
  }

  const std::string& Told() const noexcept { return m_told; }

 private:
  pid_t m_pid = -1;
  FileDescriptor m_errors;
  std::string m_pending;
  std::string m_told;
};

std::vector<std::string> RecordContents(const std::string& package) {
  std::vector<std::string> contents;
  for (const TestRecord& record : ReadTestPackage(ReadFileBytes(package)).records) {
    contents.push_back(record.content);
  }
  return contents;
}

bool HoldsDebris(const std::string& folder) {
  for (const std::string& name : SortedNamesIn(folder)) {
    if (name.find(".tmp-") != std::string::npos || name.find(".lock") != std::string::npos) {
      return true;
    }
  }
  return false;
}

class Watch : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(m_folder / "a.bin", "first");
    WriteFileBytes(m_folder / "b.bin", "second");
    WriteFileBytes(m_folder / "c.bin", "third");
    WriteFileBytes(Project(), "a.bin\r\nb.bin\r\nc.bin\r\n");
  }

  std::string Project() const { return m_folder / "game.tpk"; }
  std::string Package() const { return m_folder / "game.tedf"; }
  std::vector<std::string> Arguments(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {Project(), "-o", Package(), "--settle", "50"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  TemporaryFolder m_folder;
};

TEST_F(Watch, AChangedFileIsBuiltInWithTheOthersCopiedFromThePreviousPackage) {
  WatchProcess watch(Arguments());
  ASSERT_NE(watch.NextLineWith("first build: package written"), "") << watch.Told();
  EXPECT_EQ(RecordContents(Package()), (std::vector<std::string>{"first", "second", "third"}));

  WriteFileBytes(m_folder / "b.bin", "second, edited");
  const std::string line = watch.NextLineWith("changed");
  EXPECT_NE(line.find("b.bin changed: package written, 2 of 3 records copied"), std::string::npos)
      << watch.Told();
  EXPECT_EQ(RecordContents(Package()),
            (std::vector<std::string>{"first", "second, edited", "third"}));
  // The package the watch writes beside its sources changes nothing it watches.
  EXPECT_EQ(watch.Stop(SIGINT), 0);
  EXPECT_EQ(watch.Told().find("game.tedf changed"), std::string::npos) << watch.Told();
}

TEST_F(Watch, AProjectThatCannotBeReadKeepsThePackageUntilItIsFixed) {
  WatchProcess watch(Arguments());
  ASSERT_NE(watch.NextLineWith("first build: package written"), "") << watch.Told();
  const std::string firstPackage = ReadFileBytes(Package());

  // An edit that leaves no project (a folder where it was), then a good one that lists a file
  // in a folder not made yet.
  ASSERT_EQ(std::rename(Project().c_str(), (m_folder / "aside.tpk").c_str()), 0);
  ASSERT_EQ(::mkdir(Project().c_str(), 0700), 0);
  EXPECT_NE(watch.NextLineWith("the project cannot be read"), "") << watch.Told();
  EXPECT_TRUE(ReadFileBytes(Package()) == firstPackage);

  ASSERT_EQ(::rmdir(Project().c_str()), 0);
  WriteFileBytes(Project(), "c.bin\r\nlater/d.bin\r\n");
  EXPECT_NE(watch.NextLineWith("1 of 2 files missing; package written"), "") << watch.Told();
  EXPECT_EQ(RecordContents(Package()), std::vector<std::string>{"third"});

  // The nearest folder that exists is watched for the missing one.
  ASSERT_EQ(::mkdir((m_folder / "later").c_str(), 0700), 0);
  WriteFileBytes(m_folder / "later/d.bin", "fourth");
  EXPECT_NE(watch.NextLineWith(": package written"), "") << watch.Told();
  EXPECT_EQ(RecordContents(Package()), (std::vector<std::string>{"third", "fourth"}));
  EXPECT_EQ(watch.Stop(SIGTERM), 0);
}

TEST_F(Watch, AStopSignalBetweenBuildsEndsItWithNoTemporaryFileLeft) {
  WatchProcess watch(Arguments());
  ASSERT_NE(watch.NextLineWith("first build: package written"), "") << watch.Told();
  EXPECT_EQ(watch.Stop(SIGINT), 0);
  EXPECT_NE(watch.Told().find("tessor-pak watch: stopped"), std::string::npos) << watch.Told();
  EXPECT_EQ(SortedNamesIn(m_folder.Path()),
            (std::vector<std::string>{"a.bin", "b.bin", "c.bin", "game.tedf", "game.tpk"}));
}

TEST_F(Watch, AStopSignalDuringABuildKeepsThePreviousPackageAndLeavesNoTemporaryFile) {
  // Large enough that a build takes a while on one thread without the cache.
  std::string noise(48u << 20, '\0');
  unsigned state = 5;
  for (char& byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  WatchProcess watch(Arguments({"--jobs", "1", "--no-cache"}));
  ASSERT_NE(watch.NextLineWith("first build: package written"), "") << watch.Told();
  const std::string firstPackage = ReadFileBytes(Package());
  WriteFileBytes(m_folder / "b.bin", noise);
  ASSERT_TRUE(WaitInFolderUntil(m_folder.Path(), [this] { return HoldsDebris(m_folder.Path()); }))
      << "no rebuild began";
  EXPECT_EQ(watch.Stop(SIGTERM), 0);
  EXPECT_NE(watch.Told().find("build interrupted"), std::string::npos) << watch.Told();
  EXPECT_FALSE(HoldsDebris(m_folder.Path()));
  EXPECT_TRUE(ReadFileBytes(Package()) == firstPackage);
}

TEST_F(Watch, RefusesStandardInputAsTheProjectAndWrongSettleTimes) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"watch", "-", "-o", Package()},
        std::vector<std::string>{"watch", Project(), "-o", Package(), "--settle", "-1"},
        std::vector<std::string>{"watch", Project(), "-o", Package(), "--settle", "60001"},
        std::vector<std::string>{"watch", Project(), "-o", Project()}}) {
    const ProgramResult run = RunTessorPak(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_FALSE(PathExists(Package()));
  }
}

}  // namespace
}  // namespace tessor::testing
