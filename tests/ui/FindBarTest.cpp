// The find bar under the file list: Ctrl+F opens it, typing and F3 / Shift+F3 move the current
// row through the matches round the list, its count follows, Tick all and Tick missing tick
// rows as one step to undo, and Esc closes it and gives the list back its height and the
// keyboard. A row's tool tip names its entry in the package.
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <vector>

#include "tests/ui/WindowFixture.h"
#include "ui/list/FileListView.h"
#include "ui/widgets/FindBar.h"

using tessor::ui::FileListView;
using tessor::ui::FindBar;
using tessor::ui::test::WindowFixture;
using Paths = std::vector<std::string>;

namespace {

// Rows 0, 2 and 3 hold ".png" in either case; 0 and 2 match the glob "*.png".
const Paths kRows = {"/p/a.png", "/p/b.txt", "/p/c.png", "/p/d.PNG", "/p/e.txt"};

FindBar* Bar(WindowFixture& window) {
  return window.form.findChild<FindBar*>(QStringLiteral("find_bar"));
}

FileListView* List(WindowFixture& window) {
  return window.Find<FileListView>("CheckListBox1");
}

void OpenBar(WindowFixture& window) {
  window.form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window.form));
  QTest::keyClick(&window.form, Qt::Key_F, Qt::ControlModifier);
  QVERIFY(Bar(window)->isVisible());
  QTRY_COMPARE(QApplication::focusWidget(), Bar(window)->TextBox());
}

QList<bool> MarksOf(WindowFixture& window) {
  QList<bool> marks;
  for (const bool mark : window.form.Files().Marks()) {
    marks << mark;
  }
  return marks;
}

}  // namespace

class FindBarTest : public QObject {
  Q_OBJECT

 private slots:
  // Each step from the one before: what is typed or pressed, then the current row and the count.
  void typingAndF3MoveThroughTheMatches() {
    WindowFixture window;
    window.form.Files().AddPaths(kRows);
    OpenBar(window);
    FindBar* bar = Bar(window);
    const struct {
      const char* step;
      QString typed;
      QKeyCombination key;
      int row;
      const char* count;
    } steps[] = {
        {"typed text finds the first match", QStringLiteral(".png"), {}, 0, "1 of 3"},
        {"F3 goes on", {}, Qt::Key_F3, 2, "2 of 3"},
        {"F3 to the last", {}, Qt::Key_F3, 3, "3 of 3"},
        {"F3 wraps to the first", {}, Qt::Key_F3, 0, "1 of 3"},
        {"Shift+F3 wraps to the last", {}, Qt::SHIFT | Qt::Key_F3, 3, "3 of 3"},
        {"Shift+F3 goes back", {}, Qt::SHIFT | Qt::Key_F3, 2, "2 of 3"},
        {"Enter goes on", {}, Qt::Key_Return, 3, "3 of 3"},
        {"Shift+Enter goes back", {}, Qt::SHIFT | Qt::Key_Return, 2, "2 of 3"},
        {"typing on keeps a row that still matches", QStringLiteral("*"), {}, 2, "2 of 2"},
        {"a glob keeps the case", {}, Qt::Key_F3, 0, "1 of 2"},
        {"no match leaves the row", QStringLiteral("zzz"), {}, 0, "no match"},
    };
    for (const auto& step : steps) {
      if (!step.typed.isEmpty()) {
        if (step.typed == QLatin1String("*")) {
          // "*.png": the box's text with a star before it.
          bar->TextBox()->setCursorPosition(0);
        } else {
          bar->TextBox()->selectAll();
        }
        QTest::keyClicks(bar->TextBox(), step.typed);
      } else {
        QTest::keyClick(QApplication::focusWidget(), step.key.key(), step.key.keyboardModifiers());
      }
      QVERIFY2(List(window)->CurrentRow() == step.row, step.step);
      QVERIFY2(
          bar->CountLabel()->text() == QLatin1String(step.count),
          qPrintable(QLatin1String(step.step) + QStringLiteral(": ") + bar->CountLabel()->text()));
    }
    // F3 from the list itself goes on as well; the keyboard stays in the list.
    bar->TextBox()->selectAll();
    QTest::keyClicks(bar->TextBox(), QStringLiteral("TXT"));
    QCOMPARE(List(window)->CurrentRow(), 1);
    List(window)->setFocus();
    QTest::keyClick(List(window), Qt::Key_F3);
    QCOMPARE(List(window)->CurrentRow(), 4);
    QCOMPARE(bar->CountLabel()->text(), QStringLiteral("2 of 2"));
    QCOMPARE(QApplication::focusWidget(), List(window));
    // A row reached another way is counted among the matches only when it is one.
    List(window)->setCurrentIndex(List(window)->model()->index(2, 0));
    QTRY_COMPARE(bar->CountLabel()->text(), QStringLiteral("2 matches"));
    QCOMPARE(window.form.Files().Paths(), kRows);
  }

  // Tick all ticks exactly the matches, " delete file" then removes exactly them, and one
  // Ctrl+Z each brings back the rows, then the marks as they were.
  void tickAllThenDeleteRemovesTheMatches() {
    WindowFixture window;
    window.form.Files().AddPaths(kRows);
    OpenBar(window);
    QTest::keyClicks(Bar(window)->TextBox(), QStringLiteral(".png"));
    QTest::mouseClick(Bar(window)->TickAllButton(), Qt::LeftButton);
    QCOMPARE(MarksOf(window), (QList<bool>{true, false, true, true, false}));
    window.Click("pak_delete");
    QCOMPARE(window.form.Files().Paths(), (Paths{"/p/b.txt", "/p/e.txt"}));
    QTRY_COMPARE(Bar(window)->CountLabel()->text(), QStringLiteral("no match"));

    window.form.UndoListEdit();
    QCOMPARE(window.form.Files().Paths(), kRows);
    QCOMPARE(MarksOf(window), (QList<bool>{true, false, true, true, false}));
    window.form.UndoListEdit();
    QCOMPARE(window.form.Files().Paths(), kRows);
    QCOMPARE(MarksOf(window), (QList<bool>{false, false, false, false, false}));
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // Ctrl+Shift+M anywhere in the window and the bar's button tick the rows whose files are
  // missing on disk (a folder too, which a build skips), one step to undo.
  void tickMissingTicksWhatABuildSkips() {
    WindowFixture window;
    window.Write("here", "x");
    window.Write("also", "y");
    QVERIFY(QDir(window.temp.path()).mkdir(QStringLiteral("folder")));
    window.form.Files().AddPaths({window.Path("gone"), window.Path("here"), window.Path("folder"),
                                  window.Path("also"), window.Path("gone too")});
    const QList<bool> none = {false, false, false, false, false};
    const QList<bool> missing = {true, false, true, false, true};
    window.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    QTest::keyClick(&window.form, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(MarksOf(window), missing);
    QVERIFY(Bar(window)->isHidden());
    window.form.UndoListEdit();
    QCOMPARE(MarksOf(window), none);

    OpenBar(window);
    QTest::mouseClick(Bar(window)->TickMissingButton(), Qt::LeftButton);
    QTRY_COMPARE(MarksOf(window), missing);
    window.form.UndoListEdit();
    QCOMPARE(MarksOf(window), none);

    // A loaded project's relative entries are looked for below its own folder, as a build
    // finds them, not in the working folder; the tool tips count them the same way.
    window.Write("project.tpk", "here\r\ngone\r\nalso\r\n");
    window.form.LoadProjectFile(window.Path("project.tpk"));
    QCOMPARE(window.form.Files().Paths(), (Paths{"here", "gone", "also"}));
    QVERIFY(!QFile::exists(QStringLiteral("here")));
    QTest::keyClick(&window.form, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(MarksOf(window), (QList<bool>{false, true, false}));
    QCOMPARE(List(window)->model()->index(2, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("row 3 of 3 \u00B7 entry 2 in the package (1 listed file above it is "
                            "missing)"));
  }

  // The rows are looked at off the window's thread and ticked once every row has been looked
  // at, not before; a list changed meanwhile is looked at again, so the ticks fall on the rows
  // as they are then. A second Ctrl+Shift+M meanwhile waits for the same look, and the ticks
  // stay one step to undo.
  void tickMissingTicksOnceLookedAtTheListAsItIsThen() {
    WindowFixture window;
    window.Write("here", "x");
    window.form.Files().AddPaths({window.Path("gone"), window.Path("here")});
    window.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    QTest::keyClick(&window.form, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(MarksOf(window), (QList<bool>{false, false}));
    // Before the look is done: a row above moves the missing one down, and another goes.
    window.form.Files().InsertPaths(0, {window.Path("here")});
    window.form.Files().AddPaths({window.Path("gone too")});
    QTest::keyClick(&window.form, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    const QList<bool> missing = {false, true, false, true};
    QTRY_COMPARE(MarksOf(window), missing);
    window.form.UndoListEdit();
    QCOMPARE(MarksOf(window), (QList<bool>{false, false, false, false}));
    QCOMPARE(window.form.Files().Count(), 4);
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // The bar takes its height from the list while it shows, and Esc gives it back, with the
  // keyboard, wherever the keyboard was in the window. An Esc of the window's own is not seen
  // while the bar shows, and works again once it is closed.
  void escClosesTheBarAndGivesTheListBack() {
    WindowFixture window;
    window.form.Files().AddPaths(kRows);
    QWidget* list = List(window);
    const QRect listAtRest = list->geometry();
    QCOMPARE(listAtRest, QRect(0, 21, 576, 307));
    QVERIFY(Bar(window)->isHidden());

    for (const bool fromList : {false, true}) {
      OpenBar(window);
      const int barHeight = Bar(window)->height();
      QVERIFY(barHeight > 0);
      QCOMPARE(list->geometry(), listAtRest.adjusted(0, 0, 0, -barHeight));
      QCOMPARE(Bar(window)->geometry(), QRect(0, 328 - barHeight, 576, barHeight));
      if (fromList) {
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);
      }
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QVERIFY(Bar(window)->isHidden());
      QCOMPARE(list->geometry(), listAtRest);
      QTRY_COMPARE(QApplication::focusWidget(), list);
    }
    // With the bar closed, Esc is the window's again and leaves the bar closed.
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(Bar(window)->isHidden());
  }

  // The tool tip names the row and its entry in the package, below the whole text of a row the
  // list's edge cuts; a row whose own file is missing has no entry.
  void toolTipNamesTheEntry_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("place");
    QTest::newRow("first, there") << 1
                                  << QStringLiteral(
                                         "row 2 of 5 \u00B7 entry 1 in the package "
                                         "(1 listed file above it is missing)");
    QTest::newRow("missing") << 2
                             << QStringLiteral(
                                    "row 3 of 5 \u00B7 missing on disk: no entry "
                                    "in the package");
    QTest::newRow("two above missing")
        << 3
        << QStringLiteral(
               "row 4 of 5 \u00B7 entry 2 in the package (2 listed files above it "
               "are missing)");
    QTest::newRow("cut") << 4
                         << QStringLiteral(
                                "row 5 of 5 \u00B7 entry 3 in the package (2 "
                                "listed files above it are missing)");
  }

  void toolTipNamesTheEntry() {
    QFETCH(int, row);
    QFETCH(QString, place);
    WindowFixture window;
    const std::string longName(200, 'w');
    for (const std::string& name : {std::string("a"), std::string("b"), longName}) {
      window.Write(name.c_str(), "x");
    }
    window.form.Files().AddPaths({window.Path("gone"), window.Path("a"), window.Path("gone too"),
                                  window.Path("b"), window.Path(longName.c_str())});
    QListView* view = List(window);
    const QModelIndex index = view->model()->index(row, 0);
    const QString text = index.data().toString();
    const QPoint at = view->visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), row == 4 ? text + QLatin1Char('\n') + place : place);
    QToolTip::hideText();
  }

  // A tool tip that opens before the count has passed its row says so, and turns into the
  // number by itself once the count gets there. 300,000 rows above take far longer to look at
  // than the moment the tip waits.
  void aCountingToolTipTurnsIntoTheNumber() {
    WindowFixture window;
    window.Write("last", "x");
    Paths paths;
    for (int i = 0; i < 300'000; ++i) {
      paths.push_back(window.Path("gone") + std::to_string(i));
    }
    paths.push_back(window.Path("last"));
    window.form.Files().AddPaths(paths);
    QListView* view = List(window);
    const QModelIndex last = view->model()->index(300'000, 0);
    view->scrollToBottom();
    QTRY_VERIFY(view->viewport()->rect().contains(view->visualRect(last).center()));
    const QPoint at = view->visualRect(last).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("row 300,001 of 300,001 \u00B7 entry in the package: "
                                              "counting..."));
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(),
                              QStringLiteral("row 300,001 of 300,001 \u00B7 entry 1 in the package "
                                             "(300,000 listed files above it are missing)"),
                              60000);
    QToolTip::hideText();
  }
};

QTEST_MAIN(FindBarTest)
#include "FindBarTest.moc"
