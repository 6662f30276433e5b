// Closing the window asks nothing and loses nothing: a list that differs from what was last
// loaded or saved is kept as a recovery project in the data folder, which loads as any project.
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "project/ProjectFile.h"
#include "project/RecoveryProjects.h"
#include "tests/ui/WindowFixture.h"

using tessor::ui::test::WindowFixture;
using Paths = std::vector<std::string>;

Q_DECLARE_METATYPE(Paths)

namespace {

// Each value is a history that the list has gone through before the window closes. The data table
// holds them as int and the test casts back.
enum class Before { kNothing, kAdded, kLoaded, kLoadedThenAdded, kSaved, kCleared };

}  // namespace

// Each row brings a window to one history, closes it, then compares the data folder with the list
// as it stood just before closing. Where a recovery project is expected, it is read back twice: as
// a plain file and through a second window.
class WindowCloseTest : public QObject {
  Q_OBJECT

 private slots:
  void keepsOnlyAnUnsavedList_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("kept");
    QTest::newRow("empty list") << int(Before::kNothing) << false;
    QTest::newRow("files added") << int(Before::kAdded) << true;
    QTest::newRow("project loaded, unchanged") << int(Before::kLoaded) << false;
    QTest::newRow("project loaded, then a file added") << int(Before::kLoadedThenAdded) << true;
    QTest::newRow("files added, then saved") << int(Before::kSaved) << false;
    QTest::newRow("project loaded, then cleared") << int(Before::kCleared) << false;
  }
  void keepsOnlyAnUnsavedList() {
    QFETCH(int, before);
    QFETCH(bool, kept);
    auto window = std::make_unique<WindowFixture>();
    // The project lies in a subfolder, so its relative entry would point elsewhere if it were
    // copied unchanged into the data folder.
    QVERIFY(QDir(window->temp.path()).mkpath(QStringLiteral("game")));
    window->Write("game/game.tpk", "assets/a.png\r\n");
    const auto step = static_cast<Before>(before);
    if (step == Before::kAdded || step == Before::kSaved) {
      // The scripted answer has to be queued before the click that asks for it.
      window->dialogs.m_filesToAdd.push_back(Paths{"/src/a", "/src/b"});
      window->Click("pak_add");
    }
    if (step == Before::kSaved) {
      window->dialogs.m_projectsToSave.push_back(window->Path("saved.tpk"));
      window->Click("pak_save");
    }
    if (step == Before::kLoaded || step == Before::kLoadedThenAdded || step == Before::kCleared) {
      window->form.LoadProjectFile(window->Path("game/game.tpk"));
    }
    if (step == Before::kLoadedThenAdded) {
      window->dialogs.m_filesToAdd.push_back(Paths{"/src/c"});
      window->Click("pak_add");
    }
    if (step == Before::kCleared) {
      window->Click("pak_delprj");
    }
    // Both values are taken before closing. Adding and saving have already logged their dialogs,
    // so the later check compares with this count and not with zero.
    const Paths listed = window->form.Files().Paths();
    const std::size_t asked = window->dialogs.m_asked.size();

    // close() returns false if the window refuses to close.
    QVERIFY(window->form.close());

    QCOMPARE(window->dialogs.m_asked.size(), asked);
    QCOMPARE(window->errorBox.m_texts, QStringList{});
    const Paths recovery = tessor::RecoveryProjectsIn(window->dataFolder);
    QCOMPARE(recovery.size(), std::size_t{kept ? 1u : 0u});
    if (kept) {
      // The relative entry of the project names the same file from the data folder.
      Paths expected = listed;
      // For the row that loads and then adds, "assets/a.png", "/src/c" becomes the full path under
      // game, then "/src/c". Lists starting with "/src/a" stay as they are.
      if (!expected.empty() && expected.front() == "assets/a.png") {
        expected.front() = window->Path("game/assets/a.png");
      }
      QCOMPARE(tessor::ReadProjectFile(recovery.front()), expected);
      // It loads as any project.
      WindowFixture next;
      next.form.LoadProjectFile(recovery.front());
      QCOMPARE(next.errorBox.m_texts, QStringList{});
      QCOMPARE(next.form.Files().Paths(), expected);
    }
  }
};

QTEST_MAIN(WindowCloseTest)
#include "WindowCloseTest.moc"
