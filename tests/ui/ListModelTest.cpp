// The two list models follow every change of the list and the report, with the rows Qt is told
// about matching the rows that changed, and pass Qt's own model checks throughout.
#include <QAbstractItemModelTester>
#include <QFile>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "core/base/Errors.h"
#include "core/packaging/BuildReport.h"
#include "project/FileList.h"
#include "ui/list/EntryPlaceNotes.h"
#include "ui/list/FileListModel.h"
#include "ui/packaging/BuildReportModel.h"

using tessor::BuildReport;
using tessor::FileList;
using tessor::ui::BuildReportModel;
using tessor::ui::EntryPlaceNotes;
using tessor::ui::FileListModel;
using tessor::ui::ReportPacing;
using tessor::ui::SteadyTime;

using ListChange = std::function<void(FileList&)>;
Q_DECLARE_METATYPE(ListChange)

namespace {

QStringList Texts(const QAbstractItemModel& model) {
  QStringList texts;
  for (int row = 0; row < model.rowCount(); ++row) {
    texts << model.index(row, 0).data().toString();
  }
  return texts;
}

QList<int> Marks(const QAbstractItemModel& model) {
  QList<int> marks;
  for (int row = 0; row < model.rowCount(); ++row) {
    marks << model.index(row, 0).data(Qt::CheckStateRole).toInt();
  }
  return marks;
}

// One line per signal: "insert 2-3", "remove 0-0", "reset", "data 1".
class SignalLog : public QObject {
 public:
  explicit SignalLog(QAbstractItemModel& model) {
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
              m_lines << QStringLiteral("insert %1-%2").arg(first).arg(last);
            });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
              m_lines << QStringLiteral("remove %1-%2").arg(first).arg(last);
            });
    connect(&model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
              m_lines << QStringLiteral("move %1-%2 to %3").arg(first).arg(last).arg(to);
            });
    connect(&model, &QAbstractItemModel::modelReset, this,
            [this] { m_lines << QStringLiteral("reset"); });
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
              m_lines << QStringLiteral("data %1-%2").arg(topLeft.row()).arg(bottomRight.row());
            });
  }
  QStringList m_lines;
};

}  // namespace

class ListModelTest : public QObject {
  Q_OBJECT

 private slots:
  void fileListChanges_data() {
    QTest::addColumn<ListChange>("change");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QList<int>>("marks");
    // Every row starts from the list a, b, c, d, e with b and d checked.
    const int on = Qt::Checked;
    const int off = Qt::Unchecked;
    QTest::newRow("add appends one range") << ListChange([](FileList& list) {
      list.AddPaths({"f", "g"});
    }) << QStringList{QStringLiteral("insert 5-6")}
                                           << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                          QStringLiteral("c"), QStringLiteral("d"),
                                                          QStringLiteral("e"), QStringLiteral("f"),
                                                          QStringLiteral("g")}
                                           << QList<int>{off, on, off, on, off, off, off};
    QTest::newRow("adding nothing says nothing")
        << ListChange([](FileList& list) { list.AddPaths({}); }) << QStringList{}
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("d"), QStringLiteral("e")}
        << QList<int>{off, on, off, on, off};
    QTest::newRow("delete removes each checked run")
        << ListChange([](FileList& list) { list.DeleteChecked(); })
        << QStringList{QStringLiteral("remove 3-3"), QStringLiteral("remove 1-1")}
        << QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("e")}
        << QList<int>{off, off, off};
    QTest::newRow("neighbouring checked rows go as one range")
        << ListChange([](FileList& list) {
             list.SetChecked(2, true);
             list.DeleteChecked();
           })
        << QStringList{QStringLiteral("data 2-2"), QStringLiteral("remove 1-3")}
        << QStringList{QStringLiteral("a"), QStringLiteral("e")} << QList<int>{off, off};
    QTest::newRow("check all tells only the rows that change")
        << ListChange([](FileList& list) { list.SetAllChecked(true); })
        << QStringList{QStringLiteral("data 0-0"), QStringLiteral("data 2-2"),
                       QStringLiteral("data 4-4")}
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("d"), QStringLiteral("e")}
        << QList<int>{on, on, on, on, on};
    QTest::newRow("toggle flips one mark")
        << ListChange([](FileList& list) { list.ToggleChecked(3); })
        << QStringList{QStringLiteral("data 3-3")}
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("d"), QStringLiteral("e")}
        << QList<int>{off, on, off, off, off};
    QTest::newRow("replace is one reset") << ListChange([](FileList& list) {
      list.ReplacePaths({"x", "y"});
    }) << QStringList{QStringLiteral("reset")}
                                          << QStringList{QStringLiteral("x"), QStringLiteral("y")}
                                          << QList<int>{off, off};
    QTest::newRow("insert before a row")
        << ListChange([](FileList& list) { list.InsertPaths(1, {"x"}); })
        << QStringList{QStringLiteral("insert 1-1")}
        << QStringList{QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("b"),
                       QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}
        << QList<int>{off, off, on, off, on, off};
    QTest::newRow("a move is told as moves, marks travelling")
        << ListChange([](FileList& list) {
             list.MoveEntries({1, 3}, {3, 4});
           })
        << QStringList{QStringLiteral("move 2-2 to 1"), QStringLiteral("move 4-4 to 2")}
        << QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("e"),
                       QStringLiteral("b"), QStringLiteral("d")}
        << QList<int>{off, off, off, on, on};
    QTest::newRow("a run moves in one piece")
        << ListChange([](FileList& list) {
             list.MoveEntries({3, 4}, {0, 1});
           })
        << QStringList{QStringLiteral("move 3-4 to 0")}
        << QStringList{QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("a"),
                       QStringLiteral("b"), QStringLiteral("c")}
        << QList<int>{on, off, off, on, off};
    QTest::newRow("clear is one reset")
        << ListChange([](FileList& list) { list.Clear(); }) << QStringList{QStringLiteral("reset")}
        << QStringList{} << QList<int>{};
  }

  void fileListChanges() {
    QFETCH(ListChange, change);
    QFETCH(QStringList, notices);
    QFETCH(QStringList, paths);
    QFETCH(QList<int>, marks);
    FileList list;
    list.AddPaths({"a", "b", "c", "d", "e"});
    list.SetChecked(1, true);
    list.SetChecked(3, true);
    FileListModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SignalLog log(model);

    change(list);

    QCOMPARE(log.m_lines, notices);
    QCOMPARE(Texts(model), paths);
    QCOMPARE(Marks(model), marks);
  }

  // The current row and the selection stay with their entries through a move and its inverse.
  void selectionFollowsMovedRows() {
    FileList list;
    list.AddPaths({"a", "b", "c", "d", "e"});
    FileListModel model(list);
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(4), QItemSelectionModel::ClearAndSelect);
    list.MoveEntries({4}, {1});
    QCOMPARE(selection.currentIndex().row(), 1);
    QCOMPARE(selection.currentIndex().data().toString(), QStringLiteral("e"));
    QVERIFY(selection.isSelected(model.index(1)));
    list.MoveEntries({1}, {4});
    QCOMPARE(selection.currentIndex().row(), 4);
  }

  // A move of more runs than a view is told one by one comes as one layout change, through
  // which the current row and the selection still follow their entries.
  void aMoveOfManyRunsIsOneLayoutChange() {
    const auto runs = static_cast<int>(FileList::kMostRunsToldOneByOne) + 1;
    FileList list;
    std::vector<std::string> paths;
    for (int i = 0; i < 2 * runs; ++i) {
      paths.push_back(std::to_string(i));
    }
    list.AddPaths(paths);
    FileListModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(2), QItemSelectionModel::ClearAndSelect);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    std::vector<std::int32_t> everySecond;
    for (int i = 0; i < 2 * runs; i += 2) {
      everySecond.push_back(i);
    }
    const tessor::EntryMove move = tessor::GatherBefore(everySecond, list.Count());
    list.MoveEntries(move.from, move.to);
    QCOMPARE(layouts.size(), 1);
    QCOMPARE(moves.size(), 0);
    QCOMPARE(selection.currentIndex().row(), runs + 1);
    QCOMPARE(selection.currentIndex().data().toString(), QStringLiteral("2"));
    QVERIFY(selection.isSelected(model.index(runs + 1)));
    list.MoveEntries(move.to, move.from);
    QCOMPARE(selection.currentIndex().row(), 2);
    QCOMPARE(model.index(1).data().toString(), QStringLiteral("1"));
  }

  // A drag carries the model's own rows; a drop takes them only from this very model, as rows
  // of this list in increasing order, and moves them through the row mover.
  void dragDataComesBackOnlyFromItsOwnModel_data() {
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<bool>("taken");
    QTest::newRow("as dragged") << QByteArray() << true;
    QTest::newRow("a row past the end") << QByteArrayLiteral(" 5") << false;
    QTest::newRow("a row twice") << QByteArrayLiteral(" 3") << false;
    QTest::newRow("not a number") << QByteArrayLiteral(" x") << false;
    QTest::newRow("a negative row") << QByteArrayLiteral(" -1") << false;
  }

  void dragDataComesBackOnlyFromItsOwnModel() {
    QFETCH(QByteArray, suffix);
    QFETCH(bool, taken);
    FileList list;
    list.AddPaths({"a", "b", "c", "d", "e"});
    FileListModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    std::vector<tessor::EntryMove> moves;
    model.SetRowMover([&moves](const tessor::EntryMove& move) { moves.push_back(move); });
    const std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(3), model.index(1)}));
    QVERIFY(dragged != nullptr);
    QMimeData dropped;
    dropped.setData(FileListModel::RowsMimeType(),
                    dragged->data(FileListModel::RowsMimeType()) + suffix);
    QCOMPARE(model.canDropMimeData(&dropped, Qt::MoveAction, 0, 0, {}), taken);
    QCOMPARE(model.dropMimeData(&dropped, Qt::MoveAction, 0, 0, {}), taken);
    if (taken) {
      QCOMPARE(moves.size(), std::size_t{1});
      QCOMPARE(moves[0].from, (std::vector<std::int32_t>{1, 3}));
      QCOMPARE(moves[0].to, (std::vector<std::int32_t>{0, 1}));
    } else {
      QVERIFY(moves.empty());
    }

    FileList otherList;
    otherList.AddPaths({"a", "b", "c", "d", "e"});
    FileListModel other(otherList);
    QVERIFY(!other.dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, {}));
    QVERIFY(!model.dropMimeData(dragged.get(), Qt::CopyAction, 0, 0, {}));
  }

  // Without a row mover a drop moves the list itself; the destination counts rows before the
  // move, as a view gives it.
  void dropWithoutAMoverMovesTheList() {
    FileList list;
    list.AddPaths({"a", "b", "c", "d", "e"});
    FileListModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(0)}));
    QVERIFY(model.dropMimeData(dragged.get(), Qt::MoveAction, 4, 0, {}));
    QCOMPARE(Texts(model),
             (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                          QStringLiteral("a"), QStringLiteral("e")}));
    QVERIFY(model.moveRows({}, 3, 1, {}, 0));
    QCOMPARE(list.PathAt(0), std::string("a"));
    QVERIFY(!model.moveRows({}, 4, 2, {}, 0));
  }

  // A list that runs out of room while being replaced still ends its reset, so the view shows
  // what was added.
  void replaceThatRunsOutOfRoomEndsItsReset() {
    FileList list(2);
    FileListModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SignalLog log(model);
    QVERIFY_THROWS_EXCEPTION(tessor::EOutOfResources, list.ReplacePaths({"a", "b", "c"}));
    QCOMPARE(log.m_lines, QStringList{QStringLiteral("reset")});
    QCOMPARE(Texts(model), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  }

  void checkStateThroughTheModel() {
    FileList list;
    list.AddPaths({"a", "b"});
    FileListModel model(list);
    QVERIFY(model.flags(model.index(0)) & Qt::ItemIsUserCheckable);
    QVERIFY(model.setData(model.index(1), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(list.IsChecked(1));
    QVERIFY(!model.setData(model.index(1), QStringLiteral("renamed"), Qt::EditRole));
    QCOMPARE(list.PathAt(1), std::string("b"));
    model.ToggleChecked(1);
    QVERIFY(!list.IsChecked(1));
    model.ToggleChecked(-1);  // no row selected: nothing happens
    QCOMPARE(Marks(model), (QList<int>{Qt::Unchecked, Qt::Unchecked}));
  }

  // Paths are bytes; a UTF-8 path shows as its characters.
  void pathsShowAsText() {
    FileList list;
    list.AddPaths({"/tmp/\xc3\xa9t\xc3\xa9.txt"});
    FileListModel model(list);
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("/tmp/\u00e9t\u00e9.txt"));
  }

  // A row shows a path as long as any real one whole, and of a longer one (a project line of
  // megabytes) only a bounded start, so painting it costs no more than a real path; its tool
  // tip says how much is left out.
  void aPathTooLongToShowWholeShowsItsStart_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("shownCharacters");
    QTest::addColumn<QString>("tipStart");
    QTest::newRow("the longest shown whole") << 4096 << 4096 << QString();
    QTest::newRow("one byte more")
        << 4097 << 4097
        << QStringLiteral("The row shows the first 4,096 of this path's 4,097 bytes.\n");
    QTest::newRow("10 MiB")
        << 10 * 1024 * 1024 << 4097
        << QStringLiteral("The row shows the first 4,096 of this path's 10,485,760 bytes.\n");
  }
  void aPathTooLongToShowWholeShowsItsStart() {
    QFETCH(int, bytes);
    QFETCH(int, shownCharacters);
    QFETCH(QString, tipStart);
    FileList list;
    list.AddPaths({"/" + std::string(static_cast<std::size_t>(bytes) - 1, 'a')});
    FileListModel model(list);
    const QString text = model.index(0).data().toString();
    QCOMPARE(text.size(), shownCharacters);
    QVERIFY(text.startsWith(QStringLiteral("/aaa")));
    const bool cut = bytes > 4096;
    QCOMPARE(text.endsWith(QChar(0x2026)), cut);
    const QString tip = model.index(0).data(Qt::ToolTipRole).toString();
    if (cut) {
      QVERIFY2(tip.startsWith(tipStart), qPrintable(tip));
    } else {
      QVERIFY(!tip.contains(QStringLiteral("The row shows")));
    }
  }

  // The cut never splits a character: one that does not fit whole is left out.
  void aCutPathKeepsWholeCharacters() {
    FileList list;
    // 4,095 bytes, then a three-byte character across the bound.
    list.AddPaths({std::string(4095, 'a') + "\xE2\x82\xAC" + std::string(10, 'b')});
    FileListModel model(list);
    QCOMPARE(model.index(0).data().toString(), QString(4095, QLatin1Char('a')) + QChar(0x2026));
  }

  void reportFollowsAppendsAndClears() {
    BuildReport report;
    BuildReportModel model(report);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SignalLog log(model);

    report.AppendLine("missing.bin");
    report.AppendEmptyListLines();
    QCOMPARE(Texts(model),
             (QStringList{QStringLiteral("missing.bin"),
                          QStringLiteral("ERR: List of files to add to the package - clear..."),
                          QStringLiteral("#> errors: 1 | warnings: 0")}));
    report.ClearReport();
    QCOMPARE(model.rowCount(), 0);
    report.AppendLine(tessor::FailureLine("EStringListError", "List index out of bounds (1)"));
    QCOMPARE(Texts(model), QStringList{QStringLiteral(
                               "ERR: EStringListError \u043e\u0448\u0438\u0431\u043a\u0430 "
                               "\u0441 \u0441\u043e\u043e\u0431\u0449\u0435\u043d\u0438\u0435\u043c"
                               " : List index out of bounds (1)")});
    QCOMPARE(log.m_lines, (QStringList{QStringLiteral("insert 0-0"), QStringLiteral("insert 1-1"),
                                       QStringLiteral("insert 2-2"), QStringLiteral("reset"),
                                       QStringLiteral("insert 0-0")}));
    QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsUserCheckable));
  }

  // A build paces the report: the first line shows at once, later ones wait for the interval
  // to pass, and all that are held show as one range when the build ends. A clear in between
  // drops what was held, as the reset covers it.
  void pacedReportHoldsLinesUntilPacingEnds() {
    BuildReport report;
    BuildReportModel model(report);
    model.SetShowInterval(std::chrono::hours(1));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SignalLog log(model);
    {
      const ReportPacing pacing(model);
      report.AppendLine("a");
      report.AppendLine("b");
      report.AppendLine("c");
      QCOMPARE(Texts(model), QStringList{QStringLiteral("a")});
      report.ClearReport();
      report.AppendLine("x");
      report.AppendLine("y");
      { const ReportPacing nested(model); }
      QCOMPARE(model.rowCount(), 0);
      QCoreApplication::processEvents();
      QCOMPARE(model.rowCount(), 0);
    }
    QCOMPARE(Texts(model), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    QCOMPARE(log.m_lines, (QStringList{QStringLiteral("insert 0-0"), QStringLiteral("reset"),
                                       QStringLiteral("insert 0-1")}));
    report.AppendLine("z");  // no longer paced
    QCOMPARE(Texts(model),
             (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
  }

  // A long item's line lands at the place it kept, before lines appended since: among the rows
  // shown it shows at once, among rows held back it waits with them. Its file shows in its tool
  // tip unless the line names it already.
  void reportTakesLinesAtKeptPlaces() {
    BuildReport report;
    BuildReportModel model(report);
    model.SetShowInterval(std::chrono::hours(1));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SignalLog log(model);
    {
      const ReportPacing pacing(model);
      const std::uint64_t shownPlace = report.Keep();
      report.AppendLine("a");  // shown at once
      const std::uint64_t heldPlace = report.Keep();
      report.AppendLine("b");  // held back
      report.Fill(shownPlace, "failed", "/src/big");
      QCOMPARE(Texts(model), (QStringList{QStringLiteral("failed"), QStringLiteral("a")}));
      report.Fill(heldPlace, "names /src/big", "/src/big");
      report.AppendLine("c");
      QCOMPARE(model.rowCount(), 2);
    }
    QCOMPARE(Texts(model), (QStringList{QStringLiteral("failed"), QStringLiteral("a"),
                                        QStringLiteral("names /src/big"), QStringLiteral("b"),
                                        QStringLiteral("c")}));
    QCOMPARE(log.m_lines, (QStringList{QStringLiteral("insert 0-0"), QStringLiteral("insert 0-0"),
                                       QStringLiteral("insert 2-4")}));
    QCOMPARE(model.index(0).data(Qt::ToolTipRole).toString(), QStringLiteral("File: /src/big"));
    QVERIFY(model.index(2).data(Qt::ToolTipRole).isNull());
    QVERIFY(model.index(1).data(Qt::ToolTipRole).isNull());

    // Unpaced, a line put among the rows shows at once.
    const std::uint64_t place = report.Keep();
    report.AppendLine("d");
    report.Fill(place, "e");
    QCOMPARE(Texts(model).mid(4),
             (QStringList{QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("d")}));
    QCOMPARE(log.m_lines.last(), QStringLiteral("insert 5-5"));
  }

  // A failure line's tool tip adds its file and what the system said, each unless the line says
  // it already; a line with neither has no tool tip.
  void reportToolTipTellsFileAndCause_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("toolTip");  // null: none
    QTest::newRow("file and cause") << "ERR: write"
                                    << "/w/p.tedf"
                                    << "No space left on device"
                                    << "File: /w/p.tedf\nNo space left on device";
    QTest::newRow("file only") << "ERR: read"
                               << "/w/a"
                               << ""
                               << "File: /w/a";
    QTest::newRow("cause only") << "ERR: write"
                                << ""
                                << "Input/output error"
                                << "Input/output error";
    QTest::newRow("both in the line") << "Cannot create file \"/w/a\". Is a directory"
                                      << "/w/a"
                                      << "Is a directory" << QString();
    QTest::newRow("neither") << "/w/missing"
                             << ""
                             << "" << QString();
  }
  void reportToolTipTellsFileAndCause() {
    QFETCH(QString, line);
    QFETCH(QString, file);
    QFETCH(QString, cause);
    QFETCH(QString, toolTip);
    BuildReport report;
    BuildReportModel model(report);
    report.AppendLine(line.toStdString(), file.toStdString(), cause.toStdString());
    const QVariant shown = model.index(0).data(Qt::ToolTipRole);
    if (toolTip.isNull()) {
      QVERIFY(shown.isNull());
    } else {
      QCOMPARE(shown.toString(), toolTip);
    }
    QCOMPARE(model.index(0).data().toString(), line);  // the line itself stays as it is
  }

  // Held lines need no end of pacing to show: the event loop a build keeps running shows them.
  void pacedReportShowsHeldLinesFromTheEventLoop() {
    BuildReport report;
    BuildReportModel model(report);
    model.SetShowInterval(std::chrono::milliseconds(20));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const ReportPacing pacing(model);
    QSignalSpy shown(&model, &QAbstractItemModel::rowsInserted);
    for (const char* line : {"a", "b", "c"}) {
      report.AppendLine(line);
    }
    // Each showing is an insertion, so the wait ends the moment the held lines show; lines
    // shown at once, on a slow machine all of them, need no wait.
    const QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    while (Texts(model) != all && shown.wait(5000)) {
    }
    QCOMPARE(Texts(model), all);
  }

  // The place line counts the missing rows above again once the list changes or its count is
  // more than a second old; within that second only the row's own file is looked at again.
  void entryPlaceFollowsTheListAndTheDisk() {
    QTemporaryDir folder;
    const auto path = [&folder](const char* name) {
      return (folder.path() + QLatin1Char('/') + QLatin1String(name)).toStdString();
    };
    for (const char* name : {"a", "b", "c"}) {
      QFile file(QString::fromStdString(path(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    FileList list;
    list.AddPaths({path("a"), path("b"), path("c")});
    SteadyTime now = std::chrono::steady_clock::now();
    EntryPlaceNotes notes(list, [&now] { return now; });
    const QString dot = QStringLiteral(" \u00B7 ");
    QCOMPARE(notes.NoteFor(2),
             QStringLiteral("row 3 of 3") + dot + QStringLiteral("entry 3 in the package"));

    QVERIFY(QFile::remove(QString::fromStdString(path("a"))));
    QVERIFY(QFile::remove(QString::fromStdString(path("b"))));
    now += std::chrono::milliseconds(900);
    QCOMPARE(notes.NoteFor(1), QStringLiteral("row 2 of 3") + dot +
                                   QStringLiteral("missing on disk: no entry in the package"));
    QCOMPARE(notes.NoteFor(2),
             QStringLiteral("row 3 of 3") + dot + QStringLiteral("entry 3 in the package"));
    now += std::chrono::milliseconds(200);
    QCOMPARE(notes.NoteFor(2),
             QStringLiteral("row 3 of 3") + dot +
                 QStringLiteral("entry 1 in the package (2 listed files above it are missing)"));

    // A changed list is counted again at once.
    list.AddPaths({path("gone")});
    QCOMPARE(notes.NoteFor(3), QStringLiteral("row 4 of 4") + dot +
                                   QStringLiteral("missing on disk: no entry in the package"));
    list.AddPaths({path("c")});
    QCOMPARE(notes.NoteFor(4),
             QStringLiteral("row 5 of 5") + dot +
                 QStringLiteral("entry 2 in the package (3 listed files above it are missing)"));
    QVERIFY(notes.NoteFor(5).isEmpty());
  }

  // A model that goes first leaves its list unobserved, so later changes reach nobody.
  void modelStopsObservingWhenDestroyed() {
    FileList list;
    BuildReport report;
    {
      FileListModel fileModel(list);
      BuildReportModel reportModel(report);
    }
    list.AddPaths({"a"});
    report.AppendLine("line");
    QCOMPARE(list.Count(), 1);
    QCOMPARE(report.LineCount(), std::size_t{1});
  }
};

QTEST_MAIN(ListModelTest)
#include "ListModelTest.moc"
