// tessor-pak watch in-process, its folder watcher played by the test: what it arms after each
// build, and how it tells of a folder it cannot watch.
#include "cli/WatchCommand.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/Md5.h"
#include "tests/cli/TestPolicy.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::cli {
namespace {

using testing::TemporaryFolder;
using testing::WriteFileBytes;

// Each Wait takes the next step of the script, which may change files and gives the events
// that change made; once the script is done the watch is asked to stop.
struct ScriptedWatcher final : FolderWatcher {
  // These refer to the fixture's members, so what was armed can still be checked once the command
  // has destroyed its watcher.
  std::vector<std::set<std::string>>& armed;
  const std::set<std::string>& refused;
  std::deque<std::function<std::vector<FolderEvent>()>>& script;
  bool& done;

  ScriptedWatcher(std::vector<std::set<std::string>>& armedSets,
                  const std::set<std::string>& refusedFolders,
                  std::deque<std::function<std::vector<FolderEvent>()>>& steps, bool& finished)
      : armed(armedSets), refused(refusedFolders), script(steps), done(finished) {}

  // Records every request, refused folders included, so m_armed holds one set per call. In a
  // refusal the second field carries the reason, where an event from Wait carries a file name.
  std::vector<FolderEvent> Watch(const std::set<std::string>& folders) override {
    armed.push_back(folders);
    std::vector<FolderEvent> refusals;
    for (const std::string& folder : folders) {
      if (refused.count(folder) != 0) {
        refusals.push_back({folder, "No space left on device"});
      }
    }
    return refusals;
  }

  // Ignores the timeout, so no test waits on real time. An empty script sets done, which the
  // command sees as SIGINT through the fixture's lambda.
  std::vector<FolderEvent> Wait(std::chrono::milliseconds) override {
    if (script.empty()) {
      done = true;
      return {};
    }
    // Copied out first, because pop_front destroys the element it would otherwise refer to.
    const auto step = script.front();
    script.pop_front();
    return step();
  }
};

class WatchCommandTest : public ::testing::Test {
 protected:
  // sub/b.bin exists but is not listed in the project, so at first nothing in sub is read.
  void SetUp() override {
    ASSERT_EQ(::mkdir((m_folder / "sub").c_str(), 0700), 0);
    WriteFileBytes(m_folder / "a.bin", "first");
    WriteFileBytes(m_folder / "sub/b.bin", "second");
    WriteFileBytes(m_folder / "game.tpk", "a.bin\r\n");
  }

  // Runs the command until the script is used up, so steps must be queued beforehand. Only the
  // error stream is kept, in m_told, for Count to search; standard output is dropped.
  int Run(const std::vector<std::string>& more = {}) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    WatchCommand command(
        in, testing::TestPolicy(m_folder / "data/"), Terminals{},
        [this] { return m_done ? SIGINT : 0; }, [] { return static_cast<const char*>(nullptr); },
        [this] { return std::make_unique<ScriptedWatcher>(m_armed, m_refused, m_script, m_done); });
    std::vector<std::string> args = {m_folder / "game.tpk", "-o", m_folder / "game.tedf",
                                     "--settle", "0"};
    args.insert(args.end(), more.begin(), more.end());
    const int status = command.Execute(args, out, err);
    m_told = err.str();
    return status;
  }

  std::size_t Count(const std::string& text) const {
    std::size_t count = 0;
    for (auto at = m_told.find(text); at != std::string::npos; at = m_told.find(text, at + 1)) {
      ++count;
    }
    return count;
  }

  TemporaryFolder m_folder;
  std::vector<std::set<std::string>> m_armed;
  std::set<std::string> m_refused;
  std::deque<std::function<std::vector<FolderEvent>()>> m_script;
  // Not reset by Run, so a second Run in the same test would begin with the stop already
  // requested.
  bool m_done = false;
  std::string m_told;
};

TEST_F(WatchCommandTest, AnEditedProjectIsReadAgainAndItsNewFilesAreWatched) {
  // The step runs inside Wait, after the first build, so that build still sees the one-line
  // project. The event is made by hand, since no real watcher is there to notice the write.
  m_script.push_back([this] {
    WriteFileBytes(m_folder / "game.tpk", "a.bin\r\nsub/b.bin\r\n");
    return std::vector<FolderEvent>{{m_folder.Path(), "game.tpk"}};
  });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(m_armed.size(), 2u) << m_told;
  EXPECT_EQ(m_armed[0], std::set<std::string>{m_folder.Path()});
  // sub joins the set because the edited project now lists a file in it.
  EXPECT_EQ(m_armed[1], (std::set<std::string>{m_folder.Path(), m_folder / "sub"}));
  EXPECT_EQ(Count(": package written"), 2u) << m_told;
  // a.bin is unchanged since the first package, so its record is the one copied; sub/b.bin is new,
  // which makes it 1 of 2.
  EXPECT_EQ(Count("game.tpk changed: package written, 1 of 2 records copied"), 1u) << m_told;
}

TEST_F(WatchCommandTest, AnEditedPasswordFileIsReadAgainForTheNextPackage) {
  WriteFileBytes(m_folder / "sub/secret.txt", "old");
  m_script.push_back([this] {
    // The digest checked below is that of "new" alone, so the newline at the end must not count as
    // part of the password.
    WriteFileBytes(m_folder / "sub/secret.txt", "new\n");
    return std::vector<FolderEvent>{{m_folder / "sub", "secret.txt"}};
  });
  EXPECT_EQ(Run({"--password-file", m_folder / "sub/secret.txt"}), 0);
  EXPECT_EQ(Count("secret.txt changed: package written"), 1u) << m_told;
  EXPECT_EQ(testing::ReadTestPackage(testing::ReadFileBytes(m_folder / "game.tedf")).digest,
            Md5Of("new"));
}

TEST_F(WatchCommandTest, EventsOfNamesItDoesNotReadStartNoBuild) {
  m_script.push_back([this] {
    // The package just written, a temporary name beside it and a file the project does not list.
    // If the first counted as a change, each build would set off the next.
    return std::vector<FolderEvent>{{m_folder.Path(), "game.tedf"},
                                    {m_folder.Path(), ".game.tedf.tmp-1-1"},
                                    {m_folder / "sub", "b.bin"}};
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Count(": package written"), 1u) << m_told;
  // Nothing was rebuilt, so the folders were not armed a second time either.
  EXPECT_EQ(m_armed.size(), 1u);
}

TEST_F(WatchCommandTest, AFolderThatCannotBeWatchedIsAWarningOnce) {
  // Refused at each arming, yet the warning is expected once over two builds. The script still
  // delivers an event from this folder, which is what brings about the second build.
  m_refused = {m_folder.Path()};
  m_script.push_back([this] {
    WriteFileBytes(m_folder / "a.bin", "first, edited");
    return std::vector<FolderEvent>{{m_folder.Path(), "a.bin"}};
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Count("tessor-pak watch: warning: cannot watch " + m_folder.Path() +
                  ": No space left on device; changes there go unseen\n"),
            1u)
      << m_told;
  EXPECT_EQ(Count("a.bin changed: package written"), 1u) << m_told;
  // Being stopped is the normal end of a watch: Run returned 0 and the last package stays.
  EXPECT_EQ(Count("tessor-pak watch: stopped; " + m_folder / "game.tedf" + " kept\n"), 1u);
}

}  // namespace
}  // namespace tessor::cli
