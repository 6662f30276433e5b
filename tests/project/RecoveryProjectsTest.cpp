#include "project/RecoveryProjects.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "project/ProjectEntries.h"
#include "project/ProjectFile.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::PathExists;
using testing::ReadFileBytes;
using testing::TemporaryFolder;
using testing::WriteFileBytes;
using Paths = std::vector<std::string>;

std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

TEST(RecoveryProjectName, NamedByLocalTimeWithANumberForASecondTaken) {
  const std::tm time = LocalTime(2026, 1, 2, 3, 4, 5);
  EXPECT_EQ(RecoveryProjectName(time), "recovery-20260102-030405.tpk");
  EXPECT_EQ(RecoveryProjectName(time, 2), "recovery-20260102-030405-2.tpk");
}

class RecoveryProjectsTest : public ::testing::Test {
 protected:
  std::string Data() const { return m_folder / "data/"; }

  TemporaryFolder m_folder;
};

// A list kept at close loads back as the same files, relative entries included, wherever the
// program runs afterwards.
TEST_F(RecoveryProjectsTest, LoadsBackToTheSameFiles) {
  std::filesystem::create_directory(m_folder / "data");
  std::filesystem::create_directories(m_folder / "game/assets");
  const Paths entries = {"assets/a.png", "/abs/b.wav", "", "assets/../c"};
  const std::string written =
      KeepRecoveryProject(Data(), LocalTime(2026, 12, 17, 18, 0, 0), entries, m_folder / "game");

  EXPECT_EQ(written, Data() + "recovery-20261217-180000.tpk");
  const Paths loaded = ReadProjectFile(written);
  EXPECT_EQ(loaded, (Paths{m_folder / "game/assets/a.png", "/abs/b.wav", "",
                           m_folder / "game/assets/../c"}));
  // Nothing but the project itself is left in the folder: no temporary file, no lock file.
  EXPECT_EQ(testing::SortedNamesIn(m_folder / "data"), Paths{"recovery-20261217-180000.tpk"});
}

// Relative entries of a list that came from no project file name files below the working
// folder, as the window found them.
TEST_F(RecoveryProjectsTest, RelativeEntriesWithoutAProjectFolderFollowTheWorkingFolder) {
  std::filesystem::create_directory(m_folder / "data");
  const std::string written =
      KeepRecoveryProject(Data(), LocalTime(2026, 12, 17, 18, 0, 0), {"x/y"}, "");
  EXPECT_EQ(ReadProjectFile(written), Paths{(std::filesystem::current_path() / "x/y").string()});
}

// Two closes in the same second keep both lists; the newest few are kept, oldest removed
// first, and no other file of the folder is touched.
TEST_F(RecoveryProjectsTest, KeepsTheNewestFewAndNothingElseGoes) {
  std::filesystem::create_directory(m_folder / "data");
  for (const char* other :
       {"recovery-notes.txt", "recovery-2026.tpk", "game.tpk", "recovery-20200101-000000-1.tpk"}) {
    WriteFileBytes(Data() + other, "x");
  }
  const std::tm first = LocalTime(2026, 12, 17, 18, 0, 0);
  KeepRecoveryProject(Data(), first, {"/1"}, "", 3);
  KeepRecoveryProject(Data(), first, {"/2"}, "", 3);
  KeepRecoveryProject(Data(), LocalTime(2026, 12, 17, 18, 0, 1), {"/3"}, "", 3);
  EXPECT_EQ(RecoveryProjectsIn(Data()), (Paths{Data() + "recovery-20261217-180000.tpk",
                                               Data() + "recovery-20261217-180000-2.tpk",
                                               Data() + "recovery-20261217-180001.tpk"}));
  EXPECT_EQ(ReadFileBytes(Data() + "recovery-20261217-180000-2.tpk"), "/2\r\n");

  KeepRecoveryProject(Data(), LocalTime(2027, 1, 1, 0, 0, 0), {"/4"}, "", 3);
  EXPECT_EQ(testing::SortedNamesIn(m_folder / "data"),
            (Paths{"game.tpk", "recovery-20200101-000000-1.tpk", "recovery-2026.tpk",
                   "recovery-20261217-180000-2.tpk", "recovery-20261217-180001.tpk",
                   "recovery-20270101-000000.tpk", "recovery-notes.txt"}));
}

// A clock set back gives the newest list the oldest name; it stays all the same.
TEST_F(RecoveryProjectsTest, TheListJustKeptIsNeverTheOneRemoved) {
  std::filesystem::create_directory(m_folder / "data");
  KeepRecoveryProject(Data(), LocalTime(2026, 12, 17, 18, 0, 0), {"/new"}, "", 1);
  const std::string kept =
      KeepRecoveryProject(Data(), LocalTime(2020, 1, 1, 0, 0, 0), {"/older clock"}, "", 1);
  EXPECT_TRUE(PathExists(kept));
  EXPECT_EQ(ReadFileBytes(kept), "/older clock\r\n");
}

// A per-user data folder is made when first needed; a folder beside the program that is not
// there fails as autosave does, and nothing is written.
TEST_F(RecoveryProjectsTest, DataFolderMadeOnNeedOrReportedMissing) {
  const std::string made = KeepRecoveryProject(DataFolder::MadeOnNeed(m_folder / "user/data/"),
                                               LocalTime(2026, 12, 17, 18, 0, 0), {"/a"}, "");
  EXPECT_TRUE(PathExists(made));
  EXPECT_THROW(KeepRecoveryProject(DataFolder(m_folder / "missing/"),
                                   LocalTime(2026, 12, 17, 18, 0, 0), {"/a"}, ""),
               EFCreateError);
  EXPECT_FALSE(PathExists(m_folder / "missing"));
}

// Windows closed together (a desktop logging out stops them all at once) keep one recovery
// project each, however their closes interleave within the same second.
TEST_F(RecoveryProjectsTest, WindowsClosingInTheSameSecondEachKeepTheirOwnList) {
  std::filesystem::create_directory(m_folder / "data");
  constexpr int kWindows = 8;
  std::vector<pid_t> windows;
  for (int window = 0; window < kWindows; ++window) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        KeepRecoveryProject(Data(), LocalTime(2026, 12, 17, 18, 0, 0),
                            {"/list of window " + std::to_string(window)}, "", kWindows);
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    windows.push_back(pid);
  }
  for (const pid_t pid : windows) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> lists;
  for (const std::string& path : RecoveryProjectsIn(Data())) {
    lists.insert(ReadFileBytes(path));
  }
  EXPECT_EQ(lists.size(), static_cast<std::size_t>(kWindows));
  EXPECT_EQ(RecoveryProjectsIn(Data()).size(), static_cast<std::size_t>(kWindows));
}

}  // namespace
}  // namespace tessor
