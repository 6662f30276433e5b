// Moving rows in the window: the four move keys, rows dragged within the list and files dropped
// where they are pointed, each one undo step, with the current row travelling with its entry;
// and a move during a build, which the build meets at its next step.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "tests/support/PackageTestReader.h"
#include "tests/ui/WindowFixture.h"
#include "ui/list/FileListModel.h"
#include "ui/list/FileListView.h"
#include "ui/widgets/ListRowDelegate.h"

using tessor::FileList;
using tessor::ui::FileListModel;
using tessor::ui::FileListView;
using tessor::ui::test::WindowFixture;
using Paths = std::vector<std::string>;
using Rows = std::vector<int>;

namespace {

// The keys are window shortcuts, which a window system delivers only to the active window.
void Activate(WindowFixture& window) {
  window.form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window.form));
}

void Press(WindowFixture& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(window.Find("CheckListBox1"), key, modifiers);
}

FileListView* ListView(WindowFixture& window) {
  return window.Find<FileListView>("CheckListBox1");
}

void MakeCurrent(FileListView* view, int row) {
  view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect);
}

// A point in the upper or the lower half of a row, clear of its check strip.
QPoint InRow(FileListView* view, int row, bool lowerHalf) {
  const QRect rect = view->visualRect(view->model()->index(row, 0));
  const int x = rect.left() + tessor::ui::ListRowDelegate::CheckColumnWidth(view) + 20;
  return {x, lowerHalf ? rect.bottom() - 2 : rect.top() + 2};
}

QPoint BelowTheLastRow(FileListView* view) {
  const QRect last = view->visualRect(view->model()->index(view->model()->rowCount() - 1, 0));
  return {last.left() + 40, last.bottom() + 20};
}

// Enter, move and drop at one point of the list, as a drag over it ends; true if the drop was
// taken.
bool DropAt(FileListView* view, const QMimeData& mime, QPoint point, Qt::DropAction action) {
  QDragEnterEvent enter(point, action, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(view->viewport(), &enter);
  QDragMoveEvent move(point, action, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(view->viewport(), &move);
  QDropEvent drop(point, action, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(view->viewport(), &drop);
  return drop.isAccepted();
}

QMimeData* FileUrls(const Paths& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const std::string& path : paths) {
    urls << QUrl::fromLocalFile(QString::fromStdString(path));
  }
  mime->setUrls(urls);
  return mime;
}

using KeyPress = std::function<void(WindowFixture&)>;

KeyPress Key(Qt::Key key) {
  return [key](WindowFixture& window) { Press(window, key, Qt::AltModifier); };
}

}  // namespace

Q_DECLARE_METATYPE(KeyPress)

class WindowMovesTest : public QObject {
  Q_OBJECT

 private slots:
  // Each key moves the checked rows, or the current row when none is checked; the current row
  // stays with its entry; Ctrl+Z puts the list, its marks and the current row back in one step
  // and Ctrl+Shift+Z moves again. A key that moves nothing leaves no step.
  void keysMoveAndUndoInOneStep_data() {
    QTest::addColumn<KeyPress>("key");
    QTest::addColumn<Rows>("checked");
    QTest::addColumn<int>("current");
    QTest::addColumn<Paths>("after");
    QTest::addColumn<int>("currentAfter");
    QTest::newRow("Alt+Up, the current row")
        << Key(Qt::Key_Up) << Rows{} << 3 << Paths{"a", "b", "d", "c", "e", "f"} << 2;
    QTest::newRow("Alt+Down, checked rows one place each")
        << Key(Qt::Key_Down) << Rows{1, 4} << 0 << Paths{"a", "c", "b", "d", "f", "e"} << 0;
    QTest::newRow("Alt+Home, checked rows gathered")
        << Key(Qt::Key_Home) << Rows{2, 5} << 5 << Paths{"c", "f", "a", "b", "d", "e"} << 1;
    QTest::newRow("Alt+End, a run")
        << Key(Qt::Key_End) << Rows{0, 1} << 1 << Paths{"c", "d", "e", "f", "a", "b"} << 5;
    QTest::newRow("Alt+Up of the top row changes nothing")
        << Key(Qt::Key_Up) << Rows{} << 0 << Paths{"a", "b", "c", "d", "e", "f"} << 0;
  }

  void keysMoveAndUndoInOneStep() {
    QFETCH(KeyPress, key);
    QFETCH(Rows, checked);
    QFETCH(int, current);
    QFETCH(Paths, after);
    QFETCH(int, currentAfter);
    WindowFixture window;
    Activate(window);
    FileList& list = window.form.Files();
    // An earlier step, so that an undo too many would show.
    window.dialogs.m_filesToAdd = {Paths{"a", "b", "c", "d", "e", "f"}};
    window.Click("pak_add");
    for (int row : checked) {
      list.SetChecked(row, true);
    }
    const std::vector<bool> marks = list.Marks();
    FileListView* view = ListView(window);
    MakeCurrent(view, current);

    key(window);
    QCOMPARE(list.Paths(), after);
    QCOMPARE(view->CurrentRow(), currentAfter);
    QCOMPARE(view->SelectedRow(), currentAfter);
    for (int row : checked) {
      // The marks went with their entries.
      const std::string path(1, static_cast<char>('a' + row));
      const auto at = std::find(after.begin(), after.end(), path) - after.begin();
      QVERIFY(list.IsChecked(static_cast<std::int32_t>(at)));
    }

    Press(window, Qt::Key_Z, Qt::ControlModifier);
    if (after == Paths{"a", "b", "c", "d", "e", "f"}) {
      // No step of its own: Ctrl+Z took back the add before it.
      QCOMPARE(list.Count(), 0);
      return;
    }
    QCOMPARE(list.Paths(), (Paths{"a", "b", "c", "d", "e", "f"}));
    QCOMPARE(list.Marks(), marks);
    QCOMPARE(view->CurrentRow(), current);
    QCOMPARE(view->SelectedRow(), current);
    Press(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(list.Paths(), after);
    QCOMPARE(view->CurrentRow(), currentAfter);
  }

  // Files dropped in the lower half of row 2 stand before row 3; below the last row they are
  // appended. Each drop is one undo step.
  void dropsLandWhereTheyArePointed() {
    WindowFixture window;
    Activate(window);
    window.Write("x", "x");
    window.Write("y", "y");
    window.Write("z", "z");
    FileList& list = window.form.Files();
    list.AddPaths({"a", "b", "c", "d"});
    FileListView* view = ListView(window);
    MakeCurrent(view, 3);

    const std::unique_ptr<QMimeData> two(FileUrls({window.Path("x"), window.Path("y")}));
    QVERIFY(DropAt(view, *two, InRow(view, 2, true), Qt::CopyAction));
    QCOMPARE(list.Paths(), (Paths{"a", "b", "c", window.Path("x"), window.Path("y"), "d"}));
    QCOMPARE(view->CurrentRow(), 5);

    const std::unique_ptr<QMimeData> one(FileUrls({window.Path("z")}));
    QVERIFY(DropAt(view, *one, BelowTheLastRow(view), Qt::CopyAction));
    QCOMPARE(list.Paths(),
             (Paths{"a", "b", "c", window.Path("x"), window.Path("y"), "d", window.Path("z")}));

    QVERIFY(DropAt(view, *one, InRow(view, 0, false), Qt::CopyAction));
    QCOMPARE(list.PathAt(0), window.Path("z"));

    Press(window, Qt::Key_Z, Qt::ControlModifier);
    Press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(list.Paths(), (Paths{"a", "b", "c", window.Path("x"), window.Path("y"), "d"}));
    Press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(list.Paths(), (Paths{"a", "b", "c", "d"}));
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // A row dragged to the lower half of row 3 stands there; the view's drop goes through the
  // model's own drag type, so this is what a drag within the list ends in. Rows of another list
  // are refused.
  void draggedRowsMoveAsOneStep() {
    WindowFixture window;
    Activate(window);
    FileList& list = window.form.Files();
    list.AddPaths({"a", "b", "c", "d", "e"});
    FileListView* view = ListView(window);
    MakeCurrent(view, 0);
    const std::unique_ptr<QMimeData> dragged(view->model()->mimeData({view->model()->index(0, 0)}));
    QVERIFY(dragged != nullptr);

    QVERIFY(DropAt(view, *dragged, InRow(view, 3, true), Qt::MoveAction));
    QCOMPARE(list.Paths(), (Paths{"b", "c", "d", "a", "e"}));
    QCOMPARE(view->CurrentRow(), 3);

    FileList other;
    other.AddPaths({"p", "q", "r", "s", "t"});
    FileListModel otherModel(other);
    const std::unique_ptr<QMimeData> foreign(otherModel.mimeData({otherModel.index(4)}));
    QVERIFY(!DropAt(view, *foreign, InRow(view, 0, false), Qt::MoveAction));
    QMimeData forged;
    forged.setData(FileListModel::RowsMimeType(),
                   dragged->data(FileListModel::RowsMimeType()) + QByteArrayLiteral(" 0"));
    QVERIFY(!DropAt(view, forged, InRow(view, 0, false), Qt::MoveAction));
    QCOMPARE(list.Paths(), (Paths{"b", "c", "d", "a", "e"}));

    Press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(list.Paths(), (Paths{"a", "b", "c", "d", "e"}));
    QCOMPARE(view->CurrentRow(), 0);
  }

  // A real drag on a real window system: press on row 0, move below row 3, release. Offscreen
  // has no drag of its own, so there the drop above stands for it.
  void aRealDragMovesTheRow() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
      QSKIP("a real drag needs the xcb platform");
    }
    WindowFixture window;
    Activate(window);
    FileList& list = window.form.Files();
    list.AddPaths({"a", "b", "c", "d", "e"});
    FileListView* view = ListView(window);
    QWidget* viewport = view->viewport();
    const QPoint start = InRow(view, 0, false);
    const QPoint end = InRow(view, 3, true);
    const auto released = std::make_shared<bool>(false);
    // Should the drag miss its release, this one ends it rather than the test's time limit.
    QTimer::singleShot(5000, viewport, [viewport, end, released] {
      if (!*released) {
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
      }
    });
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // The first move far enough starts the drag, whose own event loop runs until the drop: the
    // rest of the gesture is queued before it, so that loop delivers it.
    QTimer::singleShot(50, viewport, [viewport, start, end, released] {
      QTimer::singleShot(100, viewport, [viewport, start, end, released] {
        for (int step = 1; step <= 8; ++step) {
          QTest::mouseMove(viewport, start + (end - start) * step / 8);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        *released = true;
      });
      // The view takes the first move as the drag's beginning and starts it at the next.
      QTest::mouseMove(viewport, start + QPoint(0, 1));
      QTest::mouseMove(viewport, start + QPoint(0, QApplication::startDragDistance() + 2));
    });
    QTRY_COMPARE(list.Paths(), (Paths{"b", "c", "d", "a", "e"}));
    QCOMPARE(view->CurrentRow(), 3);
    Press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(list.Paths(), (Paths{"a", "b", "c", "d", "e"}));
  }

  // The build reads each row's path at its step: a move after the first item is met by the
  // items still to come, so the package holds f0, then the list as the move left it from
  // position 1 on.
  void aMoveDuringABuildIsMetAtTheNextStep() {
    WindowFixture window;
    Paths items;
    for (int i = 0; i < 5; ++i) {
      const std::string name = "f" + std::to_string(i);
      window.Write(name.c_str(), QByteArray::fromStdString("content of " + name));
      items.push_back(window.Path(name.c_str()));
    }
    FileList& list = window.form.Files();
    list.AddPaths(items);
    list.SetChecked(3, true);
    window.dialogs.m_packages = {window.Path("out.tedf")};
    window.dialogs.m_afterPackageChosen = [&window] {
      QTimer::singleShot(0, &window.form, [&window] { window.form.MoveRowsToTop(); });
    };
    window.Click("pak_create");
    window.FinishBuilds();
    QCOMPARE(list.Paths(), (Paths{items[3], items[0], items[1], items[2], items[4]}));

    const tessor::testing::TestPackage package =
        tessor::testing::ReadTestPackage(window.Read(window.Path("out.tedf")).toStdString());
    std::vector<std::string> contents;
    for (const tessor::testing::TestRecord& record : package.records) {
      contents.push_back(record.content);
    }
    QCOMPARE(contents, (std::vector<std::string>{"content of f0", "content of f0", "content of f1",
                                                 "content of f2", "content of f4"}));
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }
};

QTEST_MAIN(WindowMovesTest)
#include "WindowMovesTest.moc"
