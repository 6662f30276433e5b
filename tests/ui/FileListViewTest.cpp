// The user's side of the file list: check-strip presses, Space, type-ahead and drops.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <cstdio>

#include "project/FileList.h"
#include "tests/ui/RecordingErrorBox.h"
#include "tests/ui/ScriptedFileDialogs.h"
#include "ui/MainWindow.h"
#include "ui/base/Clock.h"
#include "ui/list/FileListModel.h"
#include "ui/list/FileListView.h"
#include "ui/list/TypeAhead.h"
#include "ui/widgets/ListRowDelegate.h"

using tessor::FileList;
using tessor::ui::FileListModel;
using tessor::ui::FileListView;
using tessor::ui::ListRowDelegate;
using tessor::ui::TypeAhead;

namespace {

// One key of a type-ahead script: the text typed (or "\b" for Backspace) and when, in
// milliseconds on the test's clock.
struct Key {
  // May hold several characters, which then reach the type-ahead as one call at one moment.
  QString text;
  qint64 atMs;
};
using KeyScript = QList<Key>;

// A moment on the clock the tests move by hand: ms milliseconds after its start.
tessor::ui::SteadyTime At(qint64 ms) {
  return tessor::ui::SteadyTime(std::chrono::milliseconds(ms));
}

// The expected row numbers in the type-ahead tests are indexes into this list, so its order
// matters. Rows 0 and 1 share a beginning that differs only in case, rows 2 and 3 part after
// "/home/alp", and row 4 leaves them at the letter after "/home/".
const QStringList kRows = {QStringLiteral("C:\\data\\Alpha.bin"),
                           QStringLiteral("c:\\data\\beta.bin"), QStringLiteral("/home/alpha"),
                           QStringLiteral("/home/alps"), QStringLiteral("/home/Beta")};

// A view over a list of the given paths, shown with rows 13 pixels high, with a clock the test
// moves by hand.
struct ListFixture {
  // The model works on this very list and the view on the model, so they are declared in that
  // order and destroyed in reverse, the view first.
  FileList list;
  FileListModel model{list};
  FileListView view;
  tessor::ui::SteadyTime now = At(0);

  explicit ListFixture(const QStringList& paths) {
    std::vector<std::string> entries;
    for (const QString& path : paths) {
      entries.push_back(path.toStdString());
    }
    list.AddPaths(entries);
    // A view does not take ownership of its delegate, so the view is also passed as the parent
    // that deletes it. The 13 is the row height that RowPoint reckons with; change both together.
    view.setItemDelegate(new ListRowDelegate(13, Qt::black, true, &view));
    view.SetFileListModel(&model);
    // The clock reads the member at each call, so assigning to now between two keys is all it
    // takes to let time pass. It holds this, so the fixture must stay where it was built.
    view.SetClock([this] { return now; });
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
  }

  // A point halfway down the row, in viewport coordinates: row 2 covers 26 to 38 and gives 32.
  // This holds while the view is not scrolled, which the few rows used here never need.
  QPoint RowPoint(int row, int x) const { return {x, row * 13 + 6}; }
  // Reads the marks from the list and not from the view, so a test sees whether a press really
  // reached the data.
  QList<bool> Marks() const {
    QList<bool> marks;
    for (int row = 0; row < list.Count(); ++row) {
      marks << list.IsChecked(row);
    }
    return marks;
  }
};

void WriteFile(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("x");
}

}  // namespace

// Lets the test table carry a script as a column. The macro specializes a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(KeyScript)

class FileListViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Keys gather into a prefix, and the topmost row that begins with it, in any case, is the
  // answer. Each row gives the keys with their times and the index in kRows expected after the
  // last one.
  void typeAhead_data() {
    QTest::addColumn<KeyScript>("keys");
    QTest::addColumn<int>("expected");  // -1: no row matched
    QTest::newRow("first letter, any case") << KeyScript{{QStringLiteral("C"), 0}} << 0;
    // The prefix ends up as c:\DATA\B. Row 0 matches up to the last backslash and fails at the B,
    // so row 1 is the first that fits.
    QTest::newRow("case ignored further on") << KeyScript{{QStringLiteral("c"), 0},
                                                          {QStringLiteral(":"), 1},
                                                          {QStringLiteral("\\"), 2},
                                                          {QStringLiteral("D"), 3},
                                                          {QStringLiteral("ATA\\B"), 4}}
                                             << 1;
    // The pause is counted from the previous key, not from the first. The last key comes 998 ms
    // after the first but 499 ms after the one before, so the prefix is still whole, "/home/b",
    // and finds row 4.
    QTest::newRow("quick keys build one prefix")
        << KeyScript{{QStringLiteral("/"), 0},   {QStringLiteral("h"), 100},
                     {QStringLiteral("o"), 200}, {QStringLiteral("m"), 300},
                     {QStringLiteral("e"), 400}, {QStringLiteral("/"), 499},
                     {QStringLiteral("b"), 998}}
        << 4;
    // Exactly 500 ms is already a pause: "/" stands alone and finds row 2. Kept together, "c/"
    // would match nothing.
    QTest::newRow("a pause of 500 ms starts again")
        << KeyScript{{QStringLiteral("c"), 0}, {QStringLiteral("/"), 500}} << 2;
    // Here the prefix is "c:", which finds row 0. A fresh start would leave ":" alone, and no row
    // begins with that.
    QTest::newRow("a pause of 499 ms does not")
        << KeyScript{{QStringLiteral("c"), 0}, {QStringLiteral(":"), 499}} << 0;
    QTest::newRow("no match") << KeyScript{{QStringLiteral("z"), 0}} << -1;
    // The full name had found row 3. Without its last letter the prefix is "/home/alp", which row
    // 2 also begins with, and the upper row wins.
    QTest::newRow("backspace drops the last character")
        << KeyScript{{QStringLiteral("/"), 0},   {QStringLiteral("h"), 10},
                     {QStringLiteral("o"), 20},  {QStringLiteral("m"), 30},
                     {QStringLiteral("e"), 40},  {QStringLiteral("/"), 50},
                     {QStringLiteral("a"), 60},  {QStringLiteral("l"), 70},
                     {QStringLiteral("p"), 80},  {QStringLiteral("s"), 90},
                     {QStringLiteral("\b"), 100}}
        << 2;
    // Every row begins with the empty prefix, so the first one is chosen although "/" had found
    // row 2.
    QTest::newRow("empty prefix selects the first row")
        << KeyScript{{QStringLiteral("/"), 0}, {QStringLiteral("\b"), 10}} << 0;
    // The pause has already emptied the prefix, so Backspace has nothing to remove and still
    // answers with the first row.
    QTest::newRow("backspace after a pause starts empty")
        << KeyScript{{QStringLiteral("/"), 0}, {QStringLiteral("\b"), 900}} << 0;
  }

  // Drives the type-ahead directly, without a view. Each key overwrites the answer of the one
  // before, so only the last is compared, with -1 standing for no match.
  void typeAhead() {
    QFETCH(KeyScript, keys);
    QFETCH(int, expected);
    TypeAhead typeAhead;
    const tessor::ui::TypeAheadRows rows{static_cast<int>(kRows.size()),
                                         [](int row) { return kRows.at(row); }};
    std::optional<int> row;
    for (const Key& key : keys) {
      row = key.text == QLatin1String("\b") ? typeAhead.Backspace(At(key.atMs), rows)
                                            : typeAhead.Type(key.text, At(key.atMs), rows);
    }
    QCOMPARE(row.value_or(-1), expected);
  }

  // The same rules through real key events. The first nine keys all arrive at time 0 and find row
  // 2; the s at 100 moves on to row 3, and Backspace at 200 returns to row 2. The c at 1000 comes
  // 800 ms after that, so it starts a new prefix and finds row 0. Typing must leave all marks
  // alone.
  void typeAheadThroughTheView() {
    ListFixture fixture(kRows);
    QTest::keyClicks(&fixture.view, QStringLiteral("/home/alp"));
    QCOMPARE(fixture.view.SelectedRow(), 2);
    fixture.now = At(100);
    QTest::keyClick(&fixture.view, Qt::Key_S);
    QCOMPARE(fixture.view.SelectedRow(), 3);
    fixture.now = At(200);
    QTest::keyClick(&fixture.view, Qt::Key_Backspace);
    QCOMPARE(fixture.view.SelectedRow(), 2);
    fixture.now = At(1000);
    QTest::keyClick(&fixture.view, Qt::Key_C);
    QCOMPARE(fixture.view.SelectedRow(), 0);
    QCOMPARE(fixture.Marks(), QList<bool>(kRows.size(), false));
  }

  // A press in the strip both selects the row and flips its mark; a press on the text only
  // selects. The other rows stay false in each expected list, so a flip on the wrong row shows up.
  void checkStripPress_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("inStrip");
    QTest::addColumn<QList<bool>>("marks");
    QTest::newRow("strip of row 1 flips it") << 1 << true << QList<bool>{false, true, false};
    QTest::newRow("strip of row 2 flips it") << 2 << true << QList<bool>{false, false, true};
    QTest::newRow("text of row 1 only selects") << 1 << false << QList<bool>{false, false, false};
  }

  void checkStripPress() {
    QFETCH(int, row);
    QFETCH(bool, inStrip);
    QFETCH(QList<bool>, marks);
    ListFixture fixture({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const int strip = ListRowDelegate::CheckColumnWidth(&fixture.view);
    // The strip's last pixel, or a point a little way into the text. The second press further down
    // uses pixel 0, so both edges of the strip are tried.
    const int x = inStrip ? strip - 1 : strip + 5;
    QTest::mouseClick(fixture.view.viewport(), Qt::LeftButton, {}, fixture.RowPoint(row, x));
    QCOMPARE(fixture.view.SelectedRow(), row);
    QCOMPARE(fixture.Marks(), marks);
    // A second press in the strip flips it back; selection stays on the row.
    if (inStrip) {
      QTest::mouseClick(fixture.view.viewport(), Qt::LeftButton, {}, fixture.RowPoint(row, 0));
      QCOMPARE(fixture.Marks(), QList<bool>(3, false));
      QCOMPARE(fixture.view.SelectedRow(), row);
    }
  }

  // The press flips the mark; the release and a double-click's second press must not undo or
  // redo it behind the user's back, whatever row was current before.
  void stripOfTheCurrentRow_data() {
    QTest::addColumn<int>("x");
    for (const int x : {1, 5, 10, 14}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 px into the strip").arg(x))) << x;
    }
  }

  void stripOfTheCurrentRow() {
    QFETCH(int, x);
    ListFixture fixture({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The strip's width is asked of the delegate for this view, so the fixed positions are checked
    // against it first. One outside would press on the text and test something else.
    QVERIFY(x < ListRowDelegate::CheckColumnWidth(&fixture.view));
    // Presses on the text to make row 1 current without touching its mark, so that the strip
    // presses below fall on a row that is already current.
    QTest::mouseClick(fixture.view.viewport(), Qt::LeftButton, {}, fixture.RowPoint(1, 60));
    QCOMPARE(fixture.view.SelectedRow(), 1);
    QCOMPARE(fixture.Marks(), (QList<bool>{false, false, false}));

    QTest::mouseClick(fixture.view.viewport(), Qt::LeftButton, {}, fixture.RowPoint(1, x));
    QCOMPARE(fixture.Marks(), (QList<bool>{false, true, false}));
    QTest::mouseClick(fixture.view.viewport(), Qt::LeftButton, {}, fixture.RowPoint(1, x));
    QCOMPARE(fixture.Marks(), (QList<bool>{false, false, false}));
    // A double-click is two clicks: the mark flips twice and ends where it began.
    QTest::mouseDClick(fixture.view.viewport(), Qt::LeftButton, {}, fixture.RowPoint(1, x));
    // Qt delivers the second press of a double-click as a double-click event and not as another
    // press. A view that flipped only on plain presses would leave the mark set here.
    QCOMPARE(fixture.Marks(), (QList<bool>{false, false, false}));
    // One more plain press must flip exactly once, which shows that the double-click left nothing
    // pending.
    QTest::mouseClick(fixture.view.viewport(), Qt::LeftButton, {}, fixture.RowPoint(1, x));
    QCOMPARE(fixture.Marks(), (QList<bool>{false, true, false}));
    QCOMPARE(fixture.view.SelectedRow(), 1);
  }

  // Row 5 would lie at y = 71, below the two rows that end at 26 but still inside the viewport.
  // The x lies in the strip's columns, so only the missing row keeps a mark from flipping.
  void pressBelowTheRowsChangesNoMark() {
    ListFixture fixture({QStringLiteral("a"), QStringLiteral("b")});
    QTest::mouseClick(fixture.view.viewport(), Qt::LeftButton, {}, fixture.RowPoint(5, 1));
    QCOMPARE(fixture.Marks(), (QList<bool>{false, false}));
  }

  void spaceFlipsTheSelectedRow() {
    ListFixture fixture({QStringLiteral("a"), QStringLiteral(" b"), QStringLiteral("c")});
    QTest::keyClick(&fixture.view, Qt::Key_Space);  // nothing selected: nothing flips
    QCOMPARE(fixture.Marks(), (QList<bool>{false, false, false}));

    // Enough time for the first Space to drop out of the type-ahead. Otherwise the prefix would be
    // a space followed by c, which no row begins with.
    fixture.now = At(1000);
    QTest::keyClick(&fixture.view, Qt::Key_C);
    QCOMPARE(fixture.view.SelectedRow(), 2);
    fixture.now = At(2000);
    // The order inside the view matters: the mark of the selected row 2 flips first, and only then
    // does the space move the selection. The other way round, row 1 would be marked.
    QTest::keyClick(&fixture.view, Qt::Key_Space);
    QCOMPARE(fixture.Marks(), (QList<bool>{false, false, true}));
    // The space then took part in type-ahead: " b" begins with it.
    QCOMPARE(fixture.view.SelectedRow(), 1);
    // Row 1 is now the selected one, so its mark flips and row 2 keeps its own. The space then
    // finds row 1 again.
    fixture.now = At(3000);
    QTest::keyClick(&fixture.view, Qt::Key_Space);
    QCOMPARE(fixture.Marks(), (QList<bool>{false, true, true}));
  }

  // A drop through the whole window. Paths are added after those already there and in the order
  // dropped, and a folder is replaced by its files sorted by name: 1 comes before 2 although 2 was
  // written first. The remote address is left out without a message.
  void dropOnTheWindowsList() {
    QTemporaryDir temp;
    const QString root = temp.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("folder")));
    WriteFile(root + QStringLiteral("/folder/2"));
    WriteFile(root + QStringLiteral("/folder/1"));
    WriteFile(root + QStringLiteral("/loose"));
    // The window is given pointers to these two, so they are declared before it and outlive it.
    tessor::ui::test::ScriptedFileDialogs dialogs;
    tessor::ui::test::RecordingErrorBox errorBox;
    tessor::ui::MainWindow form(
        {&dialogs, &errorBox,
         tessor::ProgramPolicy((root + QStringLiteral("/data/")).toStdString()),
         tessor::RandomGenerator::ClockSeed, std::string()});
    form.Files().AddPaths({"before"});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* view = form.findChild<FileListView*>(QStringLiteral("CheckListBox1"));

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(root + QStringLiteral("/loose")),
                  QUrl::fromLocalFile(root + QStringLiteral("/folder")),
                  QUrl(QStringLiteral("https://example.org/remote"))});
    const QPoint at(20, 20);
    // Qt delivers drag events of a scrolling view to its viewport, so they are sent there. The
    // enter comes first, as in a real drag, where no drop follows if it is refused.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &drop);
    QVERIFY(drop.isAccepted());

    const std::string base = root.toStdString();
    QCOMPARE(form.Files().Paths(),
             (std::vector<std::string>{"before", base + "/loose", base + "/folder/1",
                                       base + "/folder/2"}));
    QVERIFY(errorBox.m_texts.isEmpty());
  }

  // A file manager percent-encodes the name's bytes; the list must get those bytes back, even
  // where they are not UTF-8.
  void dropKeepsTheExactBytesOfNames() {
    QTemporaryDir temp;
    const std::string base = temp.path().toStdString();
    // The byte FF never occurs in UTF-8, so a name that went through a QString would not come back
    // the same. The hex escape ends at the n only because n is not a hex digit; a name going on
    // with a letter from a to f would be read as part of it.
    const std::string odd = base + "/bad\xFFname.bin";
    {
      // Created with fopen because it takes the name's bytes as they are, where QFile takes a
      // QString.
      std::FILE* file = std::fopen(odd.c_str(), "w");
      QVERIFY(file != nullptr);
      std::fclose(file);
    }
    // The list of addresses is written by hand for the same reason: QUrl::fromLocalFile starts
    // from a QString. The odd byte is encoded as %FF, slashes are kept as they are, and each line
    // of such a list ends with a carriage return and line feed.
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"),
                 "file://" + QByteArray::fromStdString(odd).toPercentEncoding("/") + "\r\n");
    std::vector<std::string> dropped;
    ListFixture fixture({});
    // Listens to the view's own signal, so what is compared is what the view read from the drop,
    // before any list could change it. The vector is declared before the fixture and so outlives
    // the connection.
    connect(&fixture.view, &FileListView::pathsDropped,
            [&dropped](const std::vector<std::string>& paths) { dropped = paths; });
    QDragEnterEvent enter({5, 5}, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(fixture.view.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop({5, 5}, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(fixture.view.viewport(), &drop);
    QCOMPARE(dropped, std::vector<std::string>{odd});
  }

  // One link loop in a dropped folder must not cost the folder's other files; what was left out
  // is named once, afterwards, in our own words.
  void droppedFolderWithALinkLoop() {
    QTemporaryDir temp;
    const QString root = temp.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("folder")));
    WriteFile(root + QStringLiteral("/folder/b"));
    WriteFile(root + QStringLiteral("/folder/a"));
    // A link that points to itself exists as an entry in the folder, but following it fails.
    QVERIFY(
        QFile::link(root + QStringLiteral("/folder/loop"), root + QStringLiteral("/folder/loop")));
    tessor::ui::test::ScriptedFileDialogs dialogs;
    tessor::ui::test::RecordingErrorBox errorBox;
    tessor::ui::MainWindow form(
        {&dialogs, &errorBox,
         tessor::ProgramPolicy((root + QStringLiteral("/data/")).toStdString()),
         tessor::RandomGenerator::ClockSeed, std::string()});
    const std::string base = root.toStdString();
    // Hands the folder straight to the window, without drag events and without showing it, as only
    // the reading of the folder matters here.
    form.AddDroppedPaths({base + "/folder"});
    QCOMPARE(form.Files().Paths(),
             (std::vector<std::string>{base + "/folder/a", base + "/folder/b"}));
    QCOMPARE(errorBox.m_texts.size(), 1);
    QVERIFY2(errorBox.m_texts.first().contains(root + QStringLiteral("/folder/loop")),
             qPrintable(errorBox.m_texts.first()));
    // The standard library's own exception text usually begins with these words, so finding them
    // would mean that it was shown as it came.
    QVERIFY(!errorBox.m_texts.first().contains(QStringLiteral("filesystem error")));
  }

  // Plain text is not taken for a file even when it looks like a path; only a list of local
  // addresses is. The refusal comes at the enter, so the user sees before letting go that nothing
  // will be dropped.
  void dropWithoutLocalFilesIsRefused() {
    ListFixture fixture({QStringLiteral("a")});
    QMimeData mime;
    mime.setText(QStringLiteral("/tmp/not-a-url"));
    QDragEnterEvent enter({5, 5}, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(fixture.view.viewport(), &enter);
    QVERIFY(!enter.isAccepted());
  }
};

QTEST_MAIN(FileListViewTest)
#include "FileListViewTest.moc"
