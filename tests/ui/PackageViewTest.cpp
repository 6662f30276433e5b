// The package view: its model under Qt's model checker while a package is read, names from a
// project that misses files, damaged packages, states on disk, extraction and verification,
// and the main window's Ctrl+Shift+O.
#include <sys/stat.h>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "tests/support/PackageTestWriter.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/ui/WindowFixture.h"
#include "ui/packageview/PackageEntryModel.h"
#include "ui/packageview/PackageViewDialogs.h"
#include "ui/packageview/PackageViewWindow.h"

namespace tessor::ui::test {
namespace {

constexpr int kJobTimeout = 20000;

// Both answers start out unset, so a test sets only those its path through the view asks for; an
// unset one comes back as an empty optional.
class ScriptedViewDialogs : public PackageViewDialogs {
 public:
  std::optional<std::string> project;
  std::optional<std::string> folder;
  std::optional<std::string> ChooseProjectForNames() override { return project; }
  std::optional<std::string> ChooseExtractFolder() override { return folder; }
};

// Text and length both depend on `i`: Content(3) is "content of file 3" plus 21 x's, 38 bytes.
// Sizes grow strictly with `i`, which the sort by size relies on.
std::string Content(std::size_t i) {
  return "content of file " + std::to_string(i) + std::string(i * 7, 'x');
}

// A folder with a project of `lines` lines, every third one naming a missing file, and the
// package a build of it makes: one record per present file, in list order.
struct BuiltProject {
  explicit BuiltProject(std::size_t lines) {
    testing::TestHeaderFields fields;
    // The header counts lines, not records: with 9 lines it says 9 while only 6 records follow,
    // for files 0, 2, 3, 5, 6 and 8.
    fields.itemCount = static_cast<std::int32_t>(lines);
    std::string bytes = testing::TestHeaderBytes(fields);
    for (std::size_t i = 0; i < lines; ++i) {
      const std::string path = folder / ("file" + std::to_string(i));
      project.lines.push_back(path);
      // Path and record are added in the same branch, so present[k] is the source of record k,
      // counted from 0. Tests that compare by row depend on this pairing.
      if (i % 3 != 1) {
        testing::WriteFileBytes(path, Content(i));
        present.push_back(path);
        bytes += testing::RecordBytes(Content(i));
      }
    }
    package = folder / "game.tedf";
    testing::WriteFileBytes(package, bytes);
  }

  testing::TemporaryFolder folder;
  ProjectLines project;
  std::vector<std::string> present;
  std::string package;
};

// Runs the event loop until the current job is over and returns at once if none is running. A
// timeout marks the test failed but returns only from this helper, so the calling test runs on.
void WaitForJob(PackageViewWindow& view) {
  QTRY_VERIFY_WITH_TIMEOUT(!view.Busy(), kJobTimeout);
}

// Reads the source model, so rows are in package order whatever sorting or filter the table has.
QString Cell(PackageViewWindow& view, int row, int column) {
  return view.Entries().index(row, column).data().toString();
}

}  // namespace

// Opening a view already starts a job that reads the package. That is why each test waits once
// after the constructor and again after each further job before it looks at the results.
class PackageViewTest : public QObject {
  Q_OBJECT

 private slots:
  void modelPassesTheCheckerWhileReadingSortingAndFinding() {
    const BuiltProject built(300);
    // Declared before the view, which gets its address, so that it is destroyed after it.
    ScriptedViewDialogs dialogs;
    PackageViewWindow view(built.package, &dialogs);
    // Attached before the first wait, so the changes made while the event loop runs are checked as
    // they happen, not just the finished model. The second tester does the same for the sorted and
    // filtered model the table shows.
    QAbstractItemModelTester entries(&view.Entries(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester shown(view.Table()->model(),
                                   QAbstractItemModelTester::FailureReportingMode::QtTest);
    WaitForJob(view);
    QCOMPARE(view.Entries().rowCount(), static_cast<int>(built.present.size()));
    view.NameBy(built.project);
    WaitForJob(view);
    view.ComputeHashes();
    WaitForJob(view);
    // The largest entry is the last one present, file299 with 16 + 3 + 2093 = 2112 bytes. It is
    // record 200 of 200, so the top row must show number 200.
    view.Table()->sortByColumn(PackageEntryModel::kSize, Qt::DescendingOrder);
    QCOMPARE(view.Table()->model()->index(0, PackageEntryModel::kNumber).data().toString(),
             QString::number(built.present.size()));
    // The search box is found by type alone, so a second line edit in the view could make this
    // pick the wrong one.
    auto* find = view.findChild<QLineEdit*>();
    QVERIFY(find != nullptr);
    find->setText(QStringLiteral("file29"));
    // file29, and file290 to file299 but for the missing 292, 295 and 298.
    QCOMPARE(view.Table()->model()->rowCount(), 8);
    find->clear();
    QCOMPARE(view.Table()->model()->rowCount(), view.Entries().rowCount());
  }

  // Entry 17 (counted from 1, as the main window's tool tips count) is the 17th present file, not
  // the 17th line.
  void namesCountMissingFilesAsABuildDoes() {
    const BuiltProject built(40);
    ScriptedViewDialogs dialogs;
    PackageViewWindow view(built.package, &dialogs);
    WaitForJob(view);
    view.NameBy(built.project);
    WaitForJob(view);
    // Row 16 is the 17th present file, file24. Counting lines instead would give file16, which is
    // one of the missing ones.
    QCOMPARE(Cell(view, 16, PackageEntryModel::kNumber), QStringLiteral("17"));
    QCOMPARE(Cell(view, 16, PackageEntryModel::kListedPath),
             QString::fromStdString(built.present[16]));
    QCOMPARE(Cell(view, 16, PackageEntryModel::kState), QStringLiteral("same"));
    // Guards the test itself: if both paths were equal, the checks above could not tell the two
    // ways of counting apart.
    QVERIFY(built.present[16] != built.project.lines[16]);
  }

  void aChangedSourceSaysChanged() {
    const BuiltProject built(12);
    ScriptedViewDialogs dialogs;
    PackageViewWindow view(built.package, &dialogs);
    WaitForJob(view);
    view.ComputeHashes();
    WaitForJob(view);
    // Same size, other bytes: only the digest tells.
    std::string edited = Content(3);
    edited[0] = 'C';
    // present[2] is file3, hence Content(3) above. The edit has to be on disk before NameBy, whose
    // job sets the states.
    testing::WriteFileBytes(built.present[2], edited);
    view.NameBy(built.project);
    WaitForJob(view);
    for (int row = 0; row < view.Entries().rowCount(); ++row) {
      QCOMPARE(Cell(view, row, PackageEntryModel::kState),
               row == 2 ? QStringLiteral("changed") : QStringLiteral("same"));
    }
    // 64 characters is the length of a 256-bit digest written in hex.
    QCOMPARE(Cell(view, 2, PackageEntryModel::kDigest).size(), 64);
  }

  void aTruncatedPackageShowsTheRowsBeforeTheBreakAndTheReadersWords() {
    const BuiltProject built(9);
    std::string bytes = testing::ReadFileBytes(built.package);
    // The 9 lines make 6 records, and five bytes off the end damage only the last. Five rows stay,
    // and the message names record 5 because it counts from 0.
    bytes.resize(bytes.size() - 5);
    const std::string cut = built.folder / "cut.tedf";
    testing::WriteFileBytes(cut, bytes);
    ScriptedViewDialogs dialogs;
    PackageViewWindow view(cut, &dialogs);
    WaitForJob(view);
    QCOMPARE(view.Entries().rowCount(), static_cast<int>(built.present.size()) - 1);
    QVERIFY2(view.Status().contains(QStringLiteral("record 5 is cut or its compressed size is "
                                                   "wrong")),
             qPrintable(view.Status()));
    QVERIFY2(view.HeaderText().contains(QStringLiteral("End: breaks after 5 record(s)")),
             qPrintable(view.HeaderText()));
  }

  void notAPackageShowsTheReadersWordsAndNoRows_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("words");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("the file is empty");
    // The first byte is the letter a, 0x61, so reading fails at the signature. The next row starts
    // with P, gets past that check and runs out of bytes later.
    QTest::newRow("project text") << QByteArray("a.png\nb.png\n")
                                  << QStringLiteral("signature is 0x61");
    QTest::newRow("cut in the header")
        << QByteArray("P\x01\x02", 3) << QStringLiteral("inside the header");
  }
  void notAPackageShowsTheReadersWordsAndNoRows() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, words);
    testing::TemporaryFolder folder;
    testing::WriteFileBytes(folder / "bad.tedf", bytes.toStdString());
    ScriptedViewDialogs dialogs;
    PackageViewWindow view(folder / "bad.tedf", &dialogs);
    WaitForJob(view);
    QCOMPARE(view.Entries().rowCount(), 0);
    QVERIFY2(view.Status().contains(words), qPrintable(view.Status()));
  }

  // Whatever the path holds, the view reads what it can, says where it stops, and every job
  // on it ends: no crash, no hang on a FIFO or a device.
  void hostileInputEndsEveryJob_data() {
    // `kind` is either a keyword for which the test makes the file or folder itself, or a path
    // that is opened as it stands, such as /dev/zero and the seeds.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("words");
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("Not a regular file");
    QTest::newRow("device") << QStringLiteral("/dev/zero") << QStringLiteral("Not a regular file");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
    QTest::newRow("negative compressed size")
        << QStringLiteral("negative") << QStringLiteral("compressed size -5 is negative");
    // Reading the list does not inflate the data, so this record still counts as an entry. Its bad
    // data shows only when a later job inflates it.
    QTest::newRow("record of garbage")
        << QStringLiteral("garbage") << QStringLiteral("1 entry read");
    // An empty `words` is contained in any status, so this row checks only that the jobs end.
    QTest::newRow("empty-record seed")
        << QStringLiteral(TESSOR_FUZZ_PACKAGES "/empty-record.tedf") << QString();
    QTest::newRow("header-only seed")
        << QStringLiteral(TESSOR_FUZZ_PACKAGES "/header-only.tedf") << QStringLiteral("0 entries");
    QTest::newRow("three-records seed")
        << QStringLiteral(TESSOR_FUZZ_PACKAGES "/three-records.tedf") << QString();
  }
  void hostileInputEndsEveryJob() {
    QFETCH(QString, kind);
    QFETCH(QString, words);
    testing::TemporaryFolder folder;
    std::string path = kind.toStdString();
    const std::string header = testing::TestHeaderBytes({});
    if (kind == QStringLiteral("fifo")) {
      path = folder / "fifo.tedf";
      // Opening a FIFO for reading normally blocks until a writer opens it, and here none ever
      // does. A plain open would hang the job.
      QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
    } else if (kind == QStringLiteral("folder")) {
      path = folder / "folder.tedf";
      QCOMPARE(::mkdir(path.c_str(), 0700), 0);
    } else if (kind == QStringLiteral("negative")) {
      path = folder / "negative.tedf";
      testing::WriteFileBytes(path, header + testing::Int32Bytes(3) + testing::Int32Bytes(-5));
    } else if (kind == QStringLiteral("garbage")) {
      path = folder / "garbage.tedf";
      // The record claims 1 GiB of content but holds a few bytes that are not a zlib stream.
      testing::WriteFileBytes(path, header + testing::RecordBytes(1 << 30, "not zlib at all"));
    }
    ScriptedViewDialogs dialogs;
    dialogs.folder = folder / "out";
    PackageViewWindow view(path, &dialogs);
    WaitForJob(view);
    // Checked before the other jobs start, since they set a status of their own.
    QVERIFY2(view.Status().contains(words), qPrintable(view.Status()));
    // The remaining jobs run even when reading failed and there are no rows. In that case
    // selectAll selects nothing and extraction has to cope with an empty selection.
    view.ComputeHashes();
    WaitForJob(view);
    view.Verify();
    WaitForJob(view);
    view.Table()->selectAll();
    view.ExtractSelected();
    WaitForJob(view);
    if (view.Entries().rowCount() > 0 && kind == QStringLiteral("garbage")) {
      QVERIFY2(view.Messages().contains(QStringLiteral("not valid zlib data")),
               qPrintable(view.Messages()));
      // A failed extraction must leave nothing in the folder, not even a partly written file.
      QVERIFY(testing::SortedNamesIn(folder / "out").empty());
    }
  }

  void extractingThreeSelectedEntriesWritesExactlyTheirBytes() {
    const BuiltProject built(10);
    ScriptedViewDialogs dialogs;
    dialogs.folder = built.folder / "out";
    PackageViewWindow view(built.package, &dialogs);
    WaitForJob(view);
    QItemSelectionModel* selection = view.Table()->selectionModel();
    // Select adds to the selection instead of replacing it, so the three rows, which are not all
    // adjacent, add up. They are file2, file6 and file8.
    for (const int row : {1, 4, 5}) {
      selection->select(view.Table()->model()->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    view.ExtractSelected();
    WaitForJob(view);
    // File names use the record's index from 0, padded to five digits, while the number column
    // counts from 1.
    QCOMPARE(testing::SortedNamesIn(built.folder / "out"),
             (std::vector<std::string>{"00001.bin", "00004.bin", "00005.bin"}));
    for (const int row : {1, 4, 5}) {
      QCOMPARE(testing::ReadFileBytes(built.folder / ("out/0000" + std::to_string(row) + ".bin")),
               testing::ReadFileBytes(built.present[static_cast<std::size_t>(row)]));
    }
    QVERIFY2(view.Status().startsWith(QStringLiteral("Wrote 3 files")), qPrintable(view.Status()));
  }

  void verifyingComparesWithTheProjectAndNamesTheDifference() {
    const BuiltProject built(8);
    ScriptedViewDialogs dialogs;
    PackageViewWindow view(built.package, &dialogs);
    WaitForJob(view);
    // No project is set yet, so this first run can only check that the records inflate.
    view.Verify();
    WaitForJob(view);
    QVERIFY2(view.Status().startsWith(QStringLiteral("Verified: all 5 records inflate")),
             qPrintable(view.Status()));
    view.NameBy(built.project);
    WaitForJob(view);
    // present[4] is file6, which shrinks from 59 bytes to 46. It is changed after NameBy, so
    // Verify has to look at the disk again to notice.
    testing::WriteFileBytes(built.present[4], Content(4) + "!");
    view.Verify();
    WaitForJob(view);
    QVERIFY2(view.Status().contains(QStringLiteral("1 problem")), qPrintable(view.Status()));
    QVERIFY2(view.Messages().contains(QStringLiteral("record 4")), qPrintable(view.Messages()));
  }

  // Esc stops the check at the next record: far fewer than all were read, and the view is ready
  // for the next job.
  void escapeStopsAVerification() {
    testing::TemporaryFolder folder;
    constexpr int kRecords = 200'000;
    testing::TestHeaderFields fields;
    fields.itemCount = kRecords;
    std::string bytes = testing::TestHeaderBytes(fields);
    // Compressed once and appended 200,000 times, which keeps the setup quick while the check
    // stays long enough to be interrupted.
    const std::string record = testing::RecordBytes(std::string(64, 'v'));
    for (int i = 0; i < kRecords; ++i) {
      bytes += record;
    }
    testing::WriteFileBytes(folder / "long.tedf", bytes);
    ScriptedViewDialogs dialogs;
    PackageViewWindow view(folder / "long.tedf", &dialogs);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    WaitForJob(view);
    view.Verify();
    // No event has been processed since Verify, so this proves the job is still running when Esc
    // arrives.
    QVERIFY(view.Busy());
    QTest::keyClick(&view, Qt::Key_Escape);
    WaitForJob(view);
    QVERIFY2(view.Status().startsWith(QStringLiteral("Verification stopped")),
             qPrintable(view.Status()));
    // The second run must get through all records, which shows that the earlier stop does not
    // carry over.
    view.Verify();
    WaitForJob(view);
    QVERIFY2(view.Status().startsWith(QStringLiteral("Verified: all 200000 records")),
             qPrintable(view.Status()));
  }

  void tableAndButtonsHaveAccessibleNames() {
    const BuiltProject built(3);
    ScriptedViewDialogs dialogs;
    PackageViewWindow view(built.package, &dialogs, [] { return ProjectLines{}; });
    WaitForJob(view);
    QCOMPARE(QAccessible::queryAccessibleInterface(view.Table())->text(QAccessible::Name),
             QStringLiteral("Entries"));
    QStringList names;
    for (QPushButton* button : view.findChildren<QPushButton*>()) {
      names << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
    }
    // Sorted so that the comparison does not depend on the order in which the buttons are created.
    // A new button has to be added to the expected list.
    names.sort();
    QCOMPARE(names, (QStringList{
                        QStringLiteral("Compute hashes"), QStringLiteral("Extract selected"),
                        QStringLiteral("Name by editor's list"), QStringLiteral("Name by project"),
                        QStringLiteral("Stop"), QStringLiteral("Verify")}));
  }

  void ctrlShiftOOpensAPackageViewNamedByTheList() {
    const BuiltProject built(7);
    WindowFixture fixture;
    fixture.form.Files().AddPaths(built.project.lines);
    // A cancelled dialog opens nothing.
    fixture.dialogs.m_packagesToOpen.push_back(std::nullopt);
    // The answers are used in order, one per key press: first the cancelled dialog, then the
    // package.
    fixture.dialogs.m_packagesToOpen.push_back(built.package);
    for (int press = 0; press < 2; ++press) {
      // On the second pass this is the check that the cancelled dialog opened no view.
      QVERIFY(fixture.form.findChildren<PackageViewWindow*>().isEmpty());
      // A window shortcut: only the active window's keys reach it.
      fixture.form.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&fixture.form));
      QTest::keyClick(&fixture.form, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QCOMPARE(fixture.dialogs.m_asked, (std::vector<std::string>{"open package", "open package"}));
    const QList<PackageViewWindow*> views = fixture.form.findChildren<PackageViewWindow*>();
    QCOMPARE(views.size(), 1);
    PackageViewWindow& view = *views.front();
    // The view is a child of the main window, which is how findChildren finds it, and yet a
    // top-level window of its own.
    QVERIFY(view.isWindow());
    WaitForJob(view);
    view.NameByEditorList();
    WaitForJob(view);
    // The editor's list still holds the missing files, so row 3 must show file5, the fourth
    // present one, and not file3 from the fourth line.
    QCOMPARE(Cell(view, 3, PackageEntryModel::kListedPath),
             QString::fromStdString(built.present[3]));
  }
};

}  // namespace tessor::ui::test

QTEST_MAIN(tessor::ui::test::PackageViewTest)
#include "PackageViewTest.moc"
