// Undo and redo of the list commands: each gives back the list, its marks and the current
// project exactly as they were before and after the command.
#include <QAbstractItemModelTester>
#include <QTest>
#include <functional>

#include "tests/ui/WindowFixture.h"
#include "ui/list/FileListView.h"
#include "ui/widgets/ListRowDelegate.h"

using tessor::ui::FileListView;
using tessor::ui::test::WindowFixture;
using Paths = std::vector<std::string>;

namespace {

// What undo must bring back.
struct ListState {
  Paths paths;
  std::vector<bool> marks;
  std::string project;
  bool operator==(const ListState&) const = default;
};

ListState StateOf(WindowFixture& window) {
  return {window.form.Files().Paths(), window.form.Files().Marks(),
          window.form.CurrentProjectPath()};
}

char* ToStringOf(const ListState& state) {
  QString text = QStringLiteral("project \"%1\":").arg(QString::fromStdString(state.project));
  for (std::size_t i = 0; i < state.paths.size(); ++i) {
    text += QStringLiteral(" %1%2").arg(
        QString::fromStdString(state.paths[i]),
        i < state.marks.size() && state.marks[i] ? QStringLiteral("*") : QString());
  }
  return qstrdup(qPrintable(text));
}

// Sets the window up (list, marks, current project), then runs one command on it.
using Step = std::function<void(WindowFixture&)>;

// The keys are window shortcuts, which a window system delivers only to the active window.
void Activate(WindowFixture& window) {
  window.form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window.form));
}

void Press(WindowFixture& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(window.Find("CheckListBox1"), key, modifiers);
}

}  // namespace

namespace QTest {
template <>
char* toString(const ListState& state) {
  return ToStringOf(state);
}
}  // namespace QTest

Q_DECLARE_METATYPE(Step)

class UndoTest : public QObject {
  Q_OBJECT

 private slots:
  void undoAndRedoEveryCommand_data() {
    QTest::addColumn<Step>("setUp");
    QTest::addColumn<Step>("command");
    const Step threeMarked = [](WindowFixture& window) {
      window.form.Files().AddPaths({"a", "b", "c"});
      window.form.Files().SetChecked(0, true);
      window.form.Files().SetChecked(2, true);
    };
    // A project loaded first, so that clear all and load have a project to forget or replace.
    const Step loadedProject = [](WindowFixture& window) {
      window.Write("first.tpk", "x\r\ny\r\n");
      window.dialogs.m_projectsToOpen = {window.Path("first.tpk")};
      window.Click("pak_project");
      window.form.Files().SetChecked(1, true);
    };
    QTest::newRow("add file") << threeMarked << Step([](WindowFixture& window) {
      window.dialogs.m_filesToAdd = {Paths{"d", "e"}};
      window.Click("pak_add");
    });
    QTest::newRow("drop") << threeMarked << Step([](WindowFixture& window) {
      window.Write("dropped", "x");
      window.form.AddDroppedPaths({window.Path("dropped")});
    });
    QTest::newRow("delete file") << threeMarked
                                 << Step([](WindowFixture& window) { window.Click("pak_delete"); });
    QTest::newRow("select all") << threeMarked
                                << Step([](WindowFixture& window) { window.Click("pak_select"); });
    QTest::newRow("unselect all") << threeMarked << Step([](WindowFixture& window) {
      window.Click("pak_unselect");
    });
    QTest::newRow("clear all") << loadedProject
                               << Step([](WindowFixture& window) { window.Click("pak_delprj"); });
    QTest::newRow("load project") << loadedProject << Step([](WindowFixture& window) {
      window.Write("second.tpk", "p\r\nq\r\nr\r\n");
      window.dialogs.m_projectsToOpen = {window.Path("second.tpk")};
      window.Click("pak_project");
    });
    QTest::newRow("mark by the pointer") << threeMarked << Step([](WindowFixture& window) {
      auto* view = window.Find<FileListView>("CheckListBox1");
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(1, 13 + 6));
    });
    QTest::newRow("mark by Space") << threeMarked << Step([](WindowFixture& window) {
      auto* view = window.Find<FileListView>("CheckListBox1");
      view->setCurrentIndex(view->model()->index(2, 0));
      QTest::keyClick(view, Qt::Key_Space);
    });
  }

  void undoAndRedoEveryCommand() {
    QFETCH(Step, setUp);
    QFETCH(Step, command);
    WindowFixture window;
    Activate(window);
    QAbstractItemModelTester tester(window.Find<FileListView>("CheckListBox1")->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    setUp(window);
    const ListState before = StateOf(window);
    command(window);
    const ListState after = StateOf(window);
    QVERIFY(!(after == before));

    Press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(StateOf(window), before);
    Press(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(StateOf(window), after);
    Press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(StateOf(window), before);
    Press(window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(StateOf(window), after);
    // Nothing further to redo.
    Press(window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(StateOf(window), after);
  }

  // Undo and redo give the keyboard its place back: the row current when the restored list was
  // recorded is current and selected again, so Down goes on from there, not from the top.
  void undoAndRedoKeepTheCurrentRow_data() {
    QTest::addColumn<Step>("command");
    QTest::addColumn<int>("rowAfterCommand");
    QTest::newRow("delete file") << Step([](WindowFixture& window) { window.Click("pak_delete"); })
                                 << 1;
    QTest::newRow("clear all") << Step([](WindowFixture& window) { window.Click("pak_delprj"); })
                               << -1;
    QTest::newRow("add file") << Step([](WindowFixture& window) {
      window.dialogs.m_filesToAdd = {Paths{"e"}};
      window.Click("pak_add");
    }) << 2;
    QTest::newRow("mark by Space")
        << Step([](WindowFixture& window) { Press(window, Qt::Key_Space, Qt::NoModifier); }) << 2;
  }

  void undoAndRedoKeepTheCurrentRow() {
    QFETCH(Step, command);
    QFETCH(int, rowAfterCommand);
    WindowFixture window;
    Activate(window);
    auto* view = window.Find<FileListView>("CheckListBox1");
    window.form.Files().AddPaths({"a", "b", "c", "d"});
    window.form.Files().SetChecked(0, true);
    view->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(view->hasFocus());
    Press(window, Qt::Key_Down, Qt::NoModifier);
    Press(window, Qt::Key_Down, Qt::NoModifier);
    QCOMPARE(view->CurrentRow(), 2);
    command(window);
    QCOMPARE(view->CurrentRow(), rowAfterCommand);

    Press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->CurrentRow(), 2);
    QCOMPARE(view->SelectedRow(), 2);
    Press(window, Qt::Key_Down, Qt::NoModifier);
    QCOMPARE(view->CurrentRow(), 3);

    Press(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view->CurrentRow(), rowAfterCommand);
    QCOMPARE(view->SelectedRow(), rowAfterCommand);
  }

  // A list recorded with no current row (the keyboard never went there) keeps the row the view
  // has, moved onto the last row when the restored list is shorter.
  void undoWithoutARecordedRowKeepsTheViewsRow() {
    WindowFixture window;
    Activate(window);
    auto* view = window.Find<FileListView>("CheckListBox1");
    window.dialogs.m_filesToAdd = {Paths{"a", "b"}, Paths{"c", "d", "e"}};
    window.Click("pak_add");
    window.Click("pak_add");
    QCOMPARE(view->CurrentRow(), -1);
    view->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(view->hasFocus());
    for (int i = 0; i < 4; ++i) {
      Press(window, Qt::Key_Down, Qt::NoModifier);
    }
    QCOMPARE(view->CurrentRow(), 4);
    Press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.form.Files().Count(), 2);
    QCOMPARE(view->CurrentRow(), 1);
  }

  // Steps undo one at a time, newest first, and a new command drops what was undone.
  void stepsUndoInOrder() {
    WindowFixture window;
    Activate(window);
    window.dialogs.m_filesToAdd = {Paths{"a", "b"}, Paths{"c"}, Paths{"d"}};
    window.Click("pak_add");
    window.Click("pak_select");
    window.Click("pak_add");
    Press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.form.Files().Paths(), (Paths{"a", "b"}));
    QCOMPARE(window.form.Files().Marks(), (std::vector<bool>{true, true}));
    Press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.form.Files().Marks(), (std::vector<bool>{false, false}));
    window.Click("pak_add");
    Press(window, Qt::Key_Y, Qt::ControlModifier);  // the undone select all is gone
    QCOMPARE(window.form.Files().Paths(), (Paths{"a", "b", "d"}));
    QCOMPARE(window.form.Files().Marks(), (std::vector<bool>{false, false, false}));
  }

  // Commands that change nothing (a cancelled dialog, delete with nothing checked, Space with no
  // row selected) leave no step behind.
  void commandsThatChangeNothingLeaveNoStep() {
    WindowFixture window;
    Activate(window);
    window.dialogs.m_filesToAdd = {Paths{"a"}};
    window.Click("pak_add");
    window.Click("pak_add");     // cancelled
    window.Click("pak_delete");  // nothing checked
    QTest::keyClick(window.Find("CheckListBox1"), Qt::Key_Space);
    Press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.form.Files().Count(), 0);
  }
};

QTEST_MAIN(UndoTest)
#include "UndoTest.moc"
