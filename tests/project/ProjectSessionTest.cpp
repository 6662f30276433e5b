/*
 * Checks the session that ties together the file list, the report, the dialogs and the current
 * project's path. Scripted dialogs answer from queues, so each test sets up its answers before it
 * calls the session, then looks at the list, the files and the number of dialogs shown. The
 * current project decides where a save goes and where relative entries are looked for. Many tests
 * therefore check that it changes on a successful load and survives cancelled and failed steps.
 * The last tests follow the unsaved state and the copy of the list kept on closing.
 */
#include "project/ProjectSession.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "project/FileListObserver.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::PathExists;
using testing::ReadFileBytes;
using testing::TemporaryFolder;
using testing::WriteFileBytes;
using Paths = std::vector<std::string>;

// Answers each dialog from a queue (nullopt = cancel) and records what it was asked.
class ScriptedDialogs : public ProjectDialogs {
 public:
  // An answer is taken from the front at each request, so tests queue them in the order the
  // dialogs will appear.
  std::deque<std::optional<std::string>> openAnswers;
  std::deque<std::optional<std::string>> saveAnswers;
  std::vector<std::string> openFolders;
  int saveRequests = 0;

  std::optional<std::string> ChooseProjectToOpen(const std::string& initialFolder) override {
    openFolders.push_back(initialFolder);
    return Next(openAnswers);
  }
  std::optional<std::string> ChooseProjectToSave() override {
    ++saveRequests;
    return Next(saveAnswers);
  }

 private:
  // A dialog nobody scripted fails the test but is answered as a cancel, so the session can go on
  // and the test can end normally.
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) {
      // ADD_FAILURE is used because FAIL returns without a value, which a function with a result
      // does not allow.
      ADD_FAILURE() << "dialog shown without a scripted answer";
      return std::nullopt;
    }
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Counts how the list told its view about changes.
class CountingObserver : public FileListObserver {
 public:
  // These count notifications, not entries: one insertion of three entries would add 1.
  int inserted = 0;
  int removed = 0;
  int resets = 0;
  void OnEntriesAboutToBeInserted(std::int32_t, std::int32_t) override {}
  void OnEntriesInserted(std::int32_t, std::int32_t) override { ++inserted; }
  void OnEntriesAboutToBeRemoved(std::int32_t, std::int32_t) override {}
  void OnEntriesRemoved(std::int32_t, std::int32_t) override { ++removed; }
  void OnEntriesAboutToBeMoved(std::int32_t, std::int32_t, std::int32_t) override {}
  void OnEntriesMoved(std::int32_t, std::int32_t, std::int32_t) override {}
  void OnEntriesAboutToBeReordered() override {}
  void OnEntriesReordered(const std::vector<std::int32_t>&,
                          const std::vector<std::int32_t>&) override {}
  void OnListAboutToBeReset() override {}
  void OnListReset() override { ++resets; }
  void OnMarkChanged(std::int32_t) override {}
};

class ProjectSessionTest : public ::testing::Test {
 protected:
  // The data folder is given with a trailing slash and is not created here; tests that need it
  // make it themselves.
  ProjectSessionTest() : m_session(m_list, m_report, m_dialogs, m_folder / "data/") {}

  // The marks of all entries in list order, so one comparison checks both their number and their
  // values.
  std::vector<bool> Marks() const {
    std::vector<bool> marks;
    for (std::int32_t i = 0; i < m_list.Count(); ++i) {
      marks.push_back(m_list.IsChecked(i));
    }
    return marks;
  }

  // Loads path through the open dialog.
  void Load(const std::string& path) {
    m_dialogs.openAnswers.push_back(path);
    m_session.LoadProject();
  }

  TemporaryFolder m_folder;
  FileList m_list;
  BuildReport m_report;
  ScriptedDialogs m_dialogs;
  // Declared last because it works on the members above: they are constructed before it and
  // destroyed after it.
  ProjectSession m_session;
};

TEST_F(ProjectSessionTest, LoadReplacesListInOneStepAndUnchecksAll) {
  WriteFileBytes(m_folder / "p.tpk", "x\r\ny\r\n");
  m_list.AddPaths({"old1", "old2", "old3"});
  m_list.SetAllChecked(true);
  // Set only after the old entries are in, so nothing but the load is counted.
  CountingObserver observer;
  m_list.SetObserver(&observer);

  Load(m_folder / "p.tpk");

  // The list is a fixture member and outlives this local observer, so the pointer has to be taken
  // back before the test returns.
  m_list.SetObserver(nullptr);
  EXPECT_EQ(m_list.Paths(), (Paths{"x", "y"}));
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false}));
  // A single reset stands for the whole replacement. Removing three entries and adding two one by
  // one would show in the other counters.
  EXPECT_EQ(observer.resets, 1);
  EXPECT_EQ(observer.inserted + observer.removed, 0);
  EXPECT_EQ(m_session.CurrentProjectPath(), m_folder / "p.tpk");
  // The dialog gets the data folder without its trailing slash.
  EXPECT_EQ(m_dialogs.openFolders, Paths{m_folder / "data"});
}

TEST_F(ProjectSessionTest, LoadOfEmptyFileEmptiesListAndSetsCurrentProject) {
  WriteFileBytes(m_folder / "empty.tpk", "");
  m_list.AddPaths({"old"});
  Load(m_folder / "empty.tpk");
  EXPECT_EQ(m_list.Count(), 0);
  EXPECT_EQ(m_session.CurrentProjectPath(), m_folder / "empty.tpk");
}

TEST_F(ProjectSessionTest, CancelledLoadChangesNothing) {
  WriteFileBytes(m_folder / "p.tpk", "x\r\n");
  Load(m_folder / "p.tpk");
  // Makes the list differ from the file, so a load that emptied the list before asking would be
  // noticed.
  m_list.AddPaths({"added"});
  m_dialogs.openAnswers.push_back(std::nullopt);
  m_session.LoadProject();
  EXPECT_EQ(m_list.Paths(), (Paths{"x", "added"}));
  EXPECT_EQ(m_session.CurrentProjectPath(), m_folder / "p.tpk");
}

TEST_F(ProjectSessionTest, FailedLoadLeavesListAndCurrentProject) {
  WriteFileBytes(m_folder / "p.tpk", "x\r\n");
  Load(m_folder / "p.tpk");
  // A mark is easily lost when a list is rebuilt; finding it afterwards shows that the list was
  // not touched at all.
  m_list.SetChecked(0, true);
  const std::string missing = m_folder / "none.tpk";
  try {
    Load(missing);
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
  }
  EXPECT_EQ(m_list.Paths(), Paths{"x"});
  EXPECT_TRUE(m_list.IsChecked(0));
  EXPECT_EQ(m_session.CurrentProjectPath(), m_folder / "p.tpk");
}

TEST_F(ProjectSessionTest, LoadThatRunsOutOfRoomKeepsEntriesAddedSoFar) {
  // Room for two entries and a file with three: "old" is gone, "a" and "b" are in, and the third
  // raises EOutOfResources. The project does not become current, so a later save would not write
  // the shortened list over the full file.
  FileList small(2);
  ProjectSession session(small, m_report, m_dialogs, m_folder / "data/");
  small.AddPaths({"old"});
  WriteFileBytes(m_folder / "p.tpk", "a\r\nb\r\nc\r\n");
  m_dialogs.openAnswers.push_back(m_folder / "p.tpk");
  EXPECT_THROW(session.LoadProject(), EOutOfResources);
  EXPECT_EQ(small.Paths(), (Paths{"a", "b"}));
  EXPECT_EQ(session.CurrentProjectPath(), "");
}

TEST_F(ProjectSessionTest, SaveOfEmptyListReportsAndWritesNothing) {
  m_report.AppendLine("earlier line");
  m_session.SaveProject();
  // The two lines go after what the report already held, and no dialog is shown: the check for an
  // empty list comes first.
  EXPECT_EQ(m_report.Lines(), (Paths{"earlier line", BuildReport::kEmptyListLine,
                                     BuildReport::kEmptyListSummaryLine}));
  EXPECT_EQ(m_dialogs.saveRequests, 0);
  EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
}

TEST_F(ProjectSessionTest, SaveAfterLoadWritesLoadedFileWithoutDialog) {
  WriteFileBytes(m_folder / "p.tpk", "x\r\n");
  Load(m_folder / "p.tpk");
  m_list.AddPaths({"y"});
  // The load made p.tpk current, so the save goes straight there; an unscripted dialog would fail
  // the test.
  m_session.SaveProject();
  EXPECT_EQ(ReadFileBytes(m_folder / "p.tpk"), "x\r\ny\r\n");
  EXPECT_EQ(m_dialogs.saveRequests, 0);
  EXPECT_EQ(m_session.CurrentProjectPath(), m_folder / "p.tpk");
  EXPECT_TRUE(m_report.Lines().empty());
}

TEST_F(ProjectSessionTest, SaveThroughDialogAsksAgainNextTime) {
  m_list.AddPaths({"a", "b"});
  m_dialogs.saveAnswers = {m_folder / "first", m_folder / "second.tpk"};
  m_session.SaveProject();
  // A file chosen in the save dialog does not become the current project, which is why the second
  // save has to ask again.
  EXPECT_EQ(m_session.CurrentProjectPath(), "");
  m_list.AddPaths({"c"});
  m_session.SaveProject();

  EXPECT_EQ(m_dialogs.saveRequests, 2);
  // The chosen name is used as given, with no extension added. It also still holds two entries,
  // since the second save went elsewhere.
  EXPECT_EQ(ReadFileBytes(m_folder / "first"), "a\r\nb\r\n");
  EXPECT_EQ(ReadFileBytes(m_folder / "second.tpk"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(m_session.CurrentProjectPath(), "");
}

TEST_F(ProjectSessionTest, CancelledSaveWritesNothing) {
  m_list.AddPaths({"a"});
  // One queued answer that is a cancel, not an empty queue, which would fail the test.
  m_dialogs.saveAnswers = {std::nullopt};
  m_session.SaveProject();
  EXPECT_EQ(m_dialogs.saveRequests, 1);
  EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
}

TEST_F(ProjectSessionTest, ClearAllForgetsProjectSoNextSaveAsks) {
  WriteFileBytes(m_folder / "p.tpk", "x\r\n");
  Load(m_folder / "p.tpk");
  m_report.AppendLine("kept");
  // Clears the list and the current project but leaves the report's lines alone.
  m_session.ClearAll();
  EXPECT_EQ(m_session.CurrentProjectPath(), "");
  EXPECT_EQ(m_list.Count(), 0);
  EXPECT_EQ(m_report.Lines(), Paths{"kept"});

  m_list.AddPaths({"new"});
  m_dialogs.saveAnswers = {m_folder / "other.tpk"};
  m_session.SaveProject();
  EXPECT_EQ(m_dialogs.saveRequests, 1);
  // The project that was forgotten must not receive the new list.
  EXPECT_EQ(ReadFileBytes(m_folder / "p.tpk"), "x\r\n");
  EXPECT_EQ(ReadFileBytes(m_folder / "other.tpk"), "new\r\n");
}

TEST_F(ProjectSessionTest, DeletingEveryEntryKeepsCurrentProject) {
  WriteFileBytes(m_folder / "p.tpk", "x\r\n");
  Load(m_folder / "p.tpk");
  m_list.SetAllChecked(true);
  // An empty list alone does not end the project; that is the difference from ClearAll.
  m_list.DeleteChecked();
  EXPECT_EQ(m_session.CurrentProjectPath(), m_folder / "p.tpk");
}

TEST_F(ProjectSessionTest, FailedSaveToCurrentProjectKeepsItCurrent) {
  std::filesystem::create_directory(m_folder / "sub");
  WriteFileBytes(m_folder / "sub/p.tpk", "x\r\n");
  Load(m_folder / "sub/p.tpk");
  // Takes away the loaded file together with its folder, so the save to the current project has
  // nowhere to go.
  std::filesystem::remove_all(m_folder / "sub");
  EXPECT_THROW(m_session.SaveProject(), EFCreateError);
  EXPECT_EQ(m_session.CurrentProjectPath(), m_folder / "sub/p.tpk");
  EXPECT_EQ(m_list.Paths(), Paths{"x"});
  // The failed save must not create the folder anew to make room for its file.
  EXPECT_FALSE(PathExists(m_folder / "sub"));
}

TEST_F(ProjectSessionTest, SaveOfANameWithALineBreakKeepsTheLoadedFile) {
  WriteFileBytes(m_folder / "p.tpk", "x\r\n");
  Load(m_folder / "p.tpk");
  // One entry in the list, but two lines in a file. The save is refused before writing, so the
  // loaded file, the current project and the list all stay as they are.
  m_list.AddPaths({"two\nlines"});
  try {
    m_session.SaveProject();
    FAIL() << "no error";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), "Cannot create file \"" + (m_folder / "p.tpk") +
                                   "\". Entry 2 has a line break in its path, which a project "
                                   "file cannot hold: \"two\\nlines\"");
  }
  EXPECT_EQ(ReadFileBytes(m_folder / "p.tpk"), "x\r\n");
  EXPECT_EQ(m_session.CurrentProjectPath(), m_folder / "p.tpk");
  EXPECT_EQ(m_list.Paths(), (Paths{"x", "two\nlines"}));
}

// The load dialog opens in the data folder: a per-user one is made for it, with its parents;
// one that is never made stays missing, and the dialog is shown all the same. A folder that
// cannot be made does not stop the load either.
TEST(ProjectSessionDataFolderTest, TheLoadDialogOpensInTheDataFolder) {
  TemporaryFolder folder;
  WriteFileBytes(folder / "p.tpk", "x\r\n");
  // A regular file where a folder is needed: "file/data" cannot be created below it, whatever the
  // permissions.
  WriteFileBytes(folder / "file", "");
  const struct {
    const char* name;
    DataFolder dataFolder;
    std::string shown;
    bool made;
  } cases[] = {
      {"per-user", DataFolder::MadeOnNeed(folder / "share/tessor-pak-editor/data/"),
       folder / "share/tessor-pak-editor/data", true},
      {"never made", DataFolder(folder / "beside/data/"), folder / "beside/data", false},
      {"cannot be made", DataFolder::MadeOnNeed(folder / "file/data/"), folder / "file/data",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileList list;
    BuildReport report;
    ScriptedDialogs dialogs;
    ProjectSession session(list, report, dialogs, c.dataFolder);
    dialogs.openAnswers.push_back(folder / "p.tpk");

    session.LoadProject();

    // The dialog is given the folder's path in all three cases, even when no such folder exists.
    EXPECT_EQ(dialogs.openFolders, Paths{c.shown});
    EXPECT_EQ(std::filesystem::is_directory(c.shown), c.made);
    EXPECT_EQ(list.Paths(), Paths{"x"});
  }
}

TEST_F(ProjectSessionTest, LoadProjectFileLoadsWithoutTheDialog) {
  WriteFileBytes(m_folder / "p.tpk", "x\r\ny\r\n");
  m_list.AddPaths({"old"});
  m_list.SetAllChecked(true);

  m_session.LoadProjectFile(m_folder / "p.tpk");

  EXPECT_EQ(m_list.Paths(), (Paths{"x", "y"}));
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false}));
  EXPECT_EQ(m_session.CurrentProjectPath(), m_folder / "p.tpk");
  // The path was given by the caller, so the dialog must not have been asked.
  EXPECT_TRUE(m_dialogs.openFolders.empty());

  // A load that fails after a good one leaves both the entries and the current project of the good
  // one.
  EXPECT_THROW(m_session.LoadProjectFile(m_folder / "gone.tpk"), EFOpenError);
  EXPECT_EQ(m_list.Paths(), (Paths{"x", "y"}));
  EXPECT_EQ(m_session.CurrentProjectPath(), m_folder / "p.tpk");
}

// Relative entries are found below the current project's folder, made absolute once, so a
// window started in any folder finds them; a failed load keeps the folder with its project, and
// " clear all" leaves no project, whose entries the working folder would find.
TEST_F(ProjectSessionTest, EntryFolderFollowsTheCurrentProject) {
  ASSERT_EQ(std::filesystem::create_directory(m_folder / "proj"), true);
  WriteFileBytes(m_folder / "proj/p.tpk", "a\r\n");
  // The working folder belongs to the whole process, so it is remembered here and put back at the
  // end for the tests that follow.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(m_folder.Path());
  // With no project there is no folder; an empty text stands for the working folder.
  EXPECT_EQ(m_session.EntryFolder(), "");

  m_session.LoadProjectFile("proj/p.tpk");  // named from the working folder
  EXPECT_EQ(m_session.EntryFolder(), m_folder / "proj");
  EXPECT_THROW(m_session.LoadProjectFile("proj/gone.tpk"), EFOpenError);
  EXPECT_EQ(m_session.EntryFolder(), m_folder / "proj");

  // The ".." is folded away, so two spellings of one project give the same entry folder.
  m_session.LoadProjectFile(m_folder / "proj/../proj/p.tpk");
  EXPECT_EQ(m_session.EntryFolder(), m_folder / "proj");
  // Sets the path without loading, so the file need not exist. A project directly below the root
  // gives "/" and not an empty text, which would mean the working folder.
  m_session.RestoreCurrentProjectPath("/p.tpk");
  EXPECT_EQ(m_session.EntryFolder(), "/");
  m_session.ClearAll();
  EXPECT_EQ(m_session.EntryFolder(), "");
  std::filesystem::current_path(before);
}

// What closing the window keeps: a list that differs from what was last loaded or saved, in
// the data folder, with the entries a load of that copy finds where the list found them.
TEST_F(ProjectSessionTest, KeepsOnlyAnUnsavedListAndItLoadsBackToTheSameFiles) {
  std::filesystem::create_directories(m_folder / "data");
  std::filesystem::create_directories(m_folder / "game");
  // A fixed time keeps the test independent of the clock. A zeroed tm has day 0, which no month
  // has, and its year counts from 1900, so day and year are set by hand.
  std::tm now{};
  now.tm_year = 126;
  now.tm_mday = 1;
  // An empty list with no project differs from nothing, so there is nothing to keep.
  EXPECT_EQ(m_session.KeepUnsavedList(now), std::nullopt);

  WriteFileBytes(m_folder / "game/p.tpk", "assets/a.png\r\n");
  Load(m_folder / "game/p.tpk");
  EXPECT_FALSE(m_session.ListUnsaved());
  EXPECT_EQ(m_session.KeepUnsavedList(now), std::nullopt);

  m_list.AddPaths({"/abs/b"});
  EXPECT_TRUE(m_session.ListUnsaved());
  const std::optional<std::string> kept = m_session.KeepUnsavedList(now);
  ASSERT_TRUE(kept.has_value());
  // The copy lies in the data folder, where a relative "assets/a.png" would lead to the wrong
  // place. It is therefore written below the project's folder, game, while "/abs/b" stays as it
  // was.
  EXPECT_EQ(ReadFileBytes(*kept), m_folder / "game/assets/a.png\r\n/abs/b\r\n");
  // Kept once: a second close of the same list writes nothing more.
  EXPECT_FALSE(m_session.ListUnsaved());
  EXPECT_EQ(m_session.KeepUnsavedList(now), std::nullopt);
  // The project file and the list are as they were.
  EXPECT_EQ(ReadFileBytes(m_folder / "game/p.tpk"), "assets/a.png\r\n");
  // Entries are made absolute in the copy alone; the list still shows them as the project spells
  // them.
  EXPECT_EQ(m_list.Paths(), (Paths{"assets/a.png", "/abs/b"}));
}

TEST_F(ProjectSessionTest, SavedListsAreNotUnsavedAndFailedSavesChangeNothing) {
  m_list.AddPaths({"x"});
  EXPECT_TRUE(m_session.ListUnsaved());
  // A cancelled dialog saves nothing, so the list must still count as unsaved.
  m_dialogs.saveAnswers.push_back(std::nullopt);
  m_session.SaveProject();
  EXPECT_TRUE(m_session.ListUnsaved());
  // The folder in this answer does not exist, so the save throws. Marking the list as saved before
  // the write had succeeded would lose the user's changes on closing.
  m_dialogs.saveAnswers.push_back(m_folder / "no folder/p.tpk");
  EXPECT_THROW(m_session.SaveProject(), EFCreateError);
  EXPECT_TRUE(m_session.ListUnsaved());
  m_dialogs.saveAnswers.push_back(m_folder / "p.tpk");
  m_session.SaveProject();
  // The comparison is with the last successful save even though that file did not become the
  // current project.
  EXPECT_FALSE(m_session.ListUnsaved());
  m_list.AddPaths({"y"});
  EXPECT_TRUE(m_session.ListUnsaved());
  // A failed load keeps what the list was measured against.
  EXPECT_THROW(Load(m_folder / "none.tpk"), EFOpenError);
  EXPECT_TRUE(m_session.ListUnsaved());
}

}  // namespace
}  // namespace tessor
