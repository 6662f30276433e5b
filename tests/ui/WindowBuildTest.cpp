// Builds run from the window: the report and the gauge follow them, and every command, another
// build and closing the window may come between two steps, or while one item is in progress.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/base/Md5.h"
#include "core/settings/DefaultPassword.h"
#include "tests/ui/HeldItemClock.h"
#include "tests/ui/WindowFixture.h"
#include "ui/widgets/ProgressGauge.h"

using tessor::ui::ProgressGauge;
using tessor::ui::test::HeldClock;
using tessor::ui::test::ResourcesWith;
using tessor::ui::test::WindowFixture;
using Paths = std::vector<std::string>;

namespace {

// Notes the percentage the gauge shows each time it is painted.
class PaintLog : public QObject {
 public:
  explicit PaintLog(ProgressGauge* gauge) : m_gauge(gauge) { gauge->installEventFilter(this); }
  QList<int> m_percents;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_gauge && event->type() == QEvent::Paint) {
      m_percents << m_gauge->Percent();
    }
    return false;
  }

 private:
  ProgressGauge* m_gauge;
};

// Runs action at the build's first pause, that is right after its first item.
void AtFirstPause(WindowFixture& window, std::function<void()> action) {
  window.dialogs.m_afterPackageChosen = [action = std::move(action)] {
    QTimer::singleShot(0, action);
  };
}

QString Failure(const QString& name, const QString& message) {
  return QStringLiteral("ERR: ") + name +
         QStringLiteral(
             " \u043e\u0448\u0438\u0431\u043a\u0430 \u0441 \u0441\u043e\u043e\u0431"
             "\u0449\u0435\u043d\u0438\u0435\u043c : ") +
         message;
}

QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

class WindowBuildTest : public QObject {
  Q_OBJECT

 private slots:
  // Ten items, three of them present: the missing ones are reported in order and the gauge
  // goes through every tenth of its range once.
  void buildFillsReportAndGauge() {
    WindowFixture window;
    Paths items;
    QStringList expectedReport;
    for (int i = 0; i < 10; ++i) {
      const std::string name = "item" + std::to_string(i);
      if (i % 4 == 0) {
        window.Write(name.c_str(), QByteArray(100 * (i + 1), char('a' + i)));
      } else {
        expectedReport << QString::fromStdString(window.Path(name.c_str()));
      }
      items.push_back(window.Path(name.c_str()));
    }
    expectedReport << QStringLiteral("#> errors: 7 | warnings: 0");
    window.form.Files().AddPaths(items);
    auto* gauge = window.Find<ProgressGauge>("pak_bar");
    QCoreApplication::processEvents();
    PaintLog paints(gauge);
    window.dialogs.m_packages = {window.Path("out.tedf")};

    window.Click("pak_create");
    window.FinishBuilds();

    QCOMPARE(window.ReportLines(), expectedReport);
    QCOMPARE(gauge->MaxValue(), 9);
    QCOMPARE(gauge->Progress(), 9);
    QCOMPARE(paints.m_percents, (QList<int>{0, 11, 22, 33, 44, 55, 66, 77, 88, 100}));
    QVERIFY(window.Read(window.Path("out.tedf")).size() > 300);
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  void emptyListAndCancel() {
    WindowFixture window;
    window.form.Report().AppendLine("old");
    window.Click("pak_create");
    window.FinishBuilds();
    QCOMPARE(window.ReportLines(),
             (QStringList{QStringLiteral("ERR: List of files to add to the package - clear..."),
                          QStringLiteral("#> errors: 1 | warnings: 0")}));
    QVERIFY(window.dialogs.m_asked.empty());

    window.form.Files().AddPaths({"a"});
    window.Click("pak_create");  // the dialog is cancelled
    window.FinishBuilds();
    QCOMPARE(window.ReportLines(), QStringList{});
    QCOMPARE(window.Find<ProgressGauge>("pak_bar")->MaxValue(), 100);
  }

  // A build reads the options of a folded section as they stand, and autosave when it ends.
  void optionsOfAFoldedSectionApply() {
    WindowFixture window;
    window.Click("Tessor12");
    window.Find<QCheckBox>("use_passw")->setChecked(true);
    window.form.Files().AddPaths({window.Path("missing")});
    window.dialogs.m_packages = {window.Path("my.level.tedf")};
    AtFirstPause(window, [&window] { window.Find<QCheckBox>("use_autosave")->setChecked(true); });
    window.Click("pak_create");
    window.FinishBuilds();
    const QByteArray package = window.Read(window.Path("my.level.tedf"));
    QCOMPARE(package.at(0), char(0x50));
    QCOMPARE(package.at(1), char(0));  // password chosen
    QVERIFY(package.at(18) != 0);      // cryptography not chosen
    QCOMPARE(window.Read(window.dataFolder + "my.level.tpk"),
             QByteArray::fromStdString(window.Path("missing") + "\r\n"));
  }

  // The window and the command line read the same default password setting; both must store
  // the same digest for it, characters outside the BMP included.
  void defaultPasswordDigestMatchesTheCommandLine() {
    QTemporaryDir temp;
    const std::string settingPath =
        (temp.path() + QStringLiteral("/default-password")).toStdString();
    {
      QFile setting(QString::fromStdString(settingPath));
      QVERIFY(setting.open(QIODevice::WriteOnly));
      QString emoji;
      for (int i = 0; i < 40; ++i) {
        emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
      }
      setting.write(emoji.toUtf8() + "\n");
    }
    // What the command line reads: the setting cut after 32 characters.
    const std::string setting = tessor::ReadDefaultPasswordFile(settingPath);
    QCOMPARE(QString::fromStdString(setting).toUcs4().size(), 32);

    tessor::ui::test::ScriptedFileDialogs dialogs;
    tessor::ui::test::RecordingErrorBox errorBox{QStringLiteral("tessor-pak-editor")};
    const std::string package = (temp.path() + QStringLiteral("/out.tedf")).toStdString();
    tessor::ui::MainWindow form{
        {&dialogs, &errorBox,
         tessor::ProgramPolicy((temp.path() + QStringLiteral("/data/")).toStdString()),
         tessor::RandomGenerator::FixedSeed(7), setting}};
    form.findChild<QCheckBox*>(QStringLiteral("use_passw"))->setChecked(true);
    form.Files().AddPaths({package + ".missing"});
    dialogs.m_packages = {package};
    form.CreatePackage();
    while (form.Builds().Running()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    QFile built(QString::fromStdString(package));
    QVERIFY(built.open(QIODevice::ReadOnly));
    const QByteArray header = built.read(18);
    QCOMPARE(header.mid(2, 16),
             QByteArray::fromStdString(std::string(tessor::DigestBytes(tessor::Md5Of(setting)))));
  }

  // SOURCE_DATE_EPOCH is the command line's: the window seeds every build from the clock, as the
  // editor's main() leaves it, so two builds of one list differ in their header.
  void sourceDateEpochDoesNotSeedTheWindow() {
    QTemporaryDir temp;
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    tessor::ui::test::ScriptedFileDialogs dialogs;
    tessor::ui::test::RecordingErrorBox errorBox{QStringLiteral("tessor-pak-editor")};
    tessor::ui::MainWindow form{
        {.dialogs = &dialogs,
         .errorBox = &errorBox,
         .policy = tessor::ProgramPolicy((temp.path() + QStringLiteral("/data/")).toStdString())}};
    const std::string first = (temp.path() + QStringLiteral("/first.tedf")).toStdString();
    const std::string second = (temp.path() + QStringLiteral("/second.tedf")).toStdString();
    form.Files().AddPaths({first + ".missing"});
    dialogs.m_packages = {first, second};
    for (int build = 0; build < 2; ++build) {
      form.CreatePackage();
      while (form.Builds().Running()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
    }
    qunsetenv("SOURCE_DATE_EPOCH");
    QFile firstPackage(QString::fromStdString(first));
    QFile secondPackage(QString::fromStdString(second));
    QVERIFY(firstPackage.open(QIODevice::ReadOnly));
    QVERIFY(secondPackage.open(QIODevice::ReadOnly));
    QVERIFY(firstPackage.readAll() != secondPackage.readAll());
  }

  void clearAllDuringBuildEndsIt() {
    WindowFixture window;
    window.form.Files().AddPaths({window.Path("m0"), window.Path("m1"), window.Path("m2")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    AtFirstPause(window, [&window] { window.Click("pak_delprj"); });
    window.Click("pak_create");
    window.FinishBuilds();
    QCOMPARE(
        window.ReportLines(),
        (QStringList{QString::fromStdString(window.Path("m0")),
                     QStringLiteral("ERR: EStringListError \u043e\u0448\u0438\u0431\u043a\u0430"
                                    " \u0441 \u0441\u043e\u043e\u0431\u0449\u0435\u043d\u0438"
                                    "\u0435\u043c : List index out of bounds (1)")}));
    QCOMPARE(window.form.Files().Count(), 0);
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // The second build runs whole before the first takes its next step; the first then appends its
  // remaining lines to the report as the second left it.
  void secondBuildInsideTheFirst() {
    WindowFixture window;
    const Paths items = {window.Path("m0"), window.Path("m1"), window.Path("m2")};
    window.form.Files().AddPaths(items);
    window.dialogs.m_packages = {window.Path("first.tedf"), window.Path("second.tedf")};
    AtFirstPause(window, [&window] { window.Click("pak_create"); });
    window.Click("pak_create");
    window.FinishBuilds();
    const QString m0 = QString::fromStdString(items[0]);
    const QString m1 = QString::fromStdString(items[1]);
    const QString m2 = QString::fromStdString(items[2]);
    const QString summary = QStringLiteral("#> errors: 3 | warnings: 0");
    QCOMPARE(window.ReportLines(), (QStringList{m0, m1, m2, summary, m1, m2, summary}));
    QCOMPARE(window.dialogs.m_asked, (Paths{"package", "package"}));
    QVERIFY(QFile::exists(QString::fromStdString(window.Path("first.tedf"))));
    QVERIFY(QFile::exists(QString::fromStdString(window.Path("second.tedf"))));
  }

  // Each build autosaves under its own package's name, although the inner one asked for its
  // package after the outer had asked for its own.
  void nestedBuildsAutosaveUnderTheirOwnPackages() {
    WindowFixture window;
    window.form.Files().AddPaths({window.Path("m0"), window.Path("m1")});
    window.Find<QCheckBox>("use_autosave")->setChecked(true);
    window.dialogs.m_packages = {window.Path("first.tedf"), window.Path("second.tedf")};
    AtFirstPause(window, [&window] { window.Click("pak_create"); });
    window.Click("pak_create");
    window.FinishBuilds();
    const QByteArray project =
        QByteArray::fromStdString(window.Path("m0") + "\r\n" + window.Path("m1") + "\r\n");
    QCOMPARE(window.Read(window.dataFolder + "second.tpk"), project);
    QCOMPARE(window.Read(window.dataFolder + "first.tpk"), project);
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // A failing command during a build shows its error box, and the build carries on.
  void commandErrorDuringBuildShowsTheBoxAndBuildGoesOn() {
    WindowFixture window;
    window.form.Files().AddPaths({window.Path("m0"), window.Path("m1")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    window.dialogs.m_projectsToOpen = {window.Path("absent.tpk")};
    QStringList reportWhileShown;
    window.errorBox.m_whileShown = [&] { reportWhileShown = window.ReportLines(); };
    AtFirstPause(window, [&window] { window.Click("pak_project"); });
    window.Click("pak_create");
    window.FinishBuilds();
    QCOMPARE(window.errorBox.m_texts.size(), 1);
    QVERIFY(window.errorBox.m_texts[0].startsWith(QStringLiteral("Cannot open file")));
    QCOMPARE(reportWhileShown, QStringList{QString::fromStdString(window.Path("m0"))});
    QCOMPARE(window.ReportLines().last(), QStringLiteral("#> errors: 2 | warnings: 0"));
  }

  // While one item is in progress on its thread, the window is the user's: it repaints, a
  // command runs at once, and a drop adds its files. The build goes on at the next step with
  // the list as the commands left it.
  void aLongItemLeavesTheWindowFree() {
    HeldClock clock;
    WindowFixture window(ResourcesWith(clock));
    window.Write("big", QByteArray(3000, 'b'));
    window.Write("dropped", QByteArray("dropped"));
    window.form.Files().AddPaths({window.Path("big"), window.Path("missing")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    window.Click("pak_create");
    clock.WaitUntilHeld();
    QVERIFY(window.form.Builds().Running());

    auto* gauge = window.Find<ProgressGauge>("pak_bar");
    PaintLog paints(gauge);
    gauge->update();
    QCoreApplication::processEvents();
    QCOMPARE(paints.m_percents.size(), 1);

    window.Click("pak_delprj");
    QCOMPARE(window.form.Files().Count(), 0);
    auto* view = window.Find<QListView>("CheckListBox1");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(window.Path("dropped")))});
    QDragEnterEvent enter({20, 20}, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    QDropEvent drop({20, 20}, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(window.form.Files().Paths(), std::vector<std::string>{window.Path("dropped")});
    QVERIFY(window.form.Builds().Running());

    clock.Open();
    window.FinishBuilds();
    QCOMPARE(window.ReportLines().size(), 1);
    QVERIFY(window.ReportLines().first().contains(QStringLiteral("List index out of bounds (1)")));
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // A command run while a long item is in progress counts as run right after that item: the
  // item's outcome comes first in the report, then what the command adds, and a build started
  // meanwhile clears it as it would any line before it. The item fails when its source shrinks
  // while it is read.
  void aLongItemsOutcomeComesBeforeCommandsRunMeanwhile_data() {
    QTest::addColumn<bool>("shrinks");
    QTest::addColumn<bool>("secondBuild");
    QTest::addColumn<QStringList>("expected");
    const QString readError =
        Failure(QStringLiteral("EReadError"), QStringLiteral("Stream read error"));
    const QString emptyList = QStringLiteral("ERR: List of files to add to the package - clear...");
    const QString one = QStringLiteral("#> errors: 1 | warnings: 0");
    const QString none = QStringLiteral("#> errors: 0 | warnings: 0");
    const QString missing = QStringLiteral("<missing>");
    QTest::newRow("fails; clear all and save project")
        << true << false << QStringList{readError, emptyList, one};
    QTest::newRow("completes; clear all and save project")
        << false << false << QStringList{emptyList, one, none};
    QTest::newRow("fails; a second build") << true << true << QStringList{missing, one};
    QTest::newRow("completes; a second build") << false << true << QStringList{missing, one, none};
  }
  void aLongItemsOutcomeComesBeforeCommandsRunMeanwhile() {
    QFETCH(bool, shrinks);
    QFETCH(bool, secondBuild);
    QFETCH(QStringList, expected);
    HeldClock clock;
    WindowFixture window(ResourcesWith(clock));
    window.Write("big", QByteArray(3 << 20, 'b'));  // three pieces
    window.form.Files().AddPaths({window.Path("big")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    window.Click("pak_create");
    clock.WaitUntilHeld();  // after the first piece

    window.Click("pak_delprj");
    if (secondBuild) {
      window.dialogs.m_filesToAdd = {Paths{window.Path("missing")}};
      window.Click("pak_add");
      window.dialogs.m_packages = {window.Path("second.tedf")};
      window.Click("pak_create");
    } else {
      window.Click("pak_save");
    }
    if (shrinks) {
      QVERIFY(QFile::resize(QString::fromStdString(window.Path("big")), (3 << 20) / 2));
    }
    clock.Open();
    window.FinishBuilds();

    expected.replaceInStrings(QStringLiteral("<missing>"),
                              QString::fromStdString(window.Path("missing")));
    QCOMPARE(window.ReportLines(), expected);
    // The view shows the report as it is, row for row.
    const QAbstractItemModel* shown = window.Find<QListView>("error_list")->model();
    QCOMPARE(shown->rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
      QCOMPARE(shown->index(row, 0).data().toString(), expected[row]);
    }
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // A read or write failure's line keeps its fixed text; its tool tip names the file, below the
  // whole text when the list's edge cuts the line.
  void aFailureLineNamesItsFileInItsToolTip_data() {
    QTest::addColumn<int>("reportWidth");
    QTest::addColumn<bool>("cut");
    QTest::newRow("line fits") << 1200 << false;
    QTest::newRow("line cut") << 120 << true;
  }
  void aFailureLineNamesItsFileInItsToolTip() {
    QFETCH(int, reportWidth);
    QFETCH(bool, cut);
    HeldClock clock;
    WindowFixture window(ResourcesWith(clock));
    window.form.resize(reportWidth + 220, window.form.height());
    window.Write("big", QByteArray(3 << 20, 'b'));
    window.form.Files().AddPaths({window.Path("big")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    window.Click("pak_create");
    clock.WaitUntilHeld();
    QVERIFY(QFile::resize(QString::fromStdString(window.Path("big")), 100));
    clock.Open();
    window.FinishBuilds();

    const QString line = Failure(QStringLiteral("EReadError"), QStringLiteral("Stream read error"));
    QCOMPARE(window.ReportLines(), QStringList{line});
    auto* view = window.Find<QListView>("error_list");
    const QString file = QStringLiteral("File: ") + QString::fromStdString(window.Path("big"));
    QCOMPARE(view->model()->index(0, 0).data(Qt::ToolTipRole).toString(), file);
    const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), cut ? line + QLatin1Char('\n') + file : file);
    QToolTip::hideText();
  }

  // Autosave that meets a full disk keeps its line as it is and names its project file and the
  // full disk in the line's tool tip: the package is in place, so the failure can only be the
  // autosave's.
  void anAutosaveWriteFailureNamesItsFileInItsToolTip() {
    WindowFixture window;
    const std::string saved = window.dataFolder + "full.tpk";
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), QString::fromStdString(saved)));
    window.Write("a", QByteArray("alpha"));
    window.form.Files().AddPaths({window.Path("a")});
    window.Find<QCheckBox>("use_autosave")->setChecked(true);
    window.dialogs.m_packages = {window.Path("full.tedf")};
    window.Click("pak_create");
    window.FinishBuilds();
    QCOMPARE(window.ReportLines(), (QStringList{QStringLiteral("#> errors: 0 | warnings: 0"),
                                                Failure(QStringLiteral("EWriteError"),
                                                        QStringLiteral("Stream write error"))}));
    const QAbstractItemModel* shown = window.Find<QListView>("error_list")->model();
    QCOMPARE(shown->index(1, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("File: ") + QString::fromStdString(saved) +
                 QStringLiteral("\nNo space left on device"));
    QVERIFY(shown->index(0, 0).data(Qt::ToolTipRole).isNull());
  }

  // A package that meets a full disk: the line keeps its fixed text, the tool tip says where and
  // why.
  void aPackageWriteFailureSaysWhyInItsToolTip() {
    WindowFixture window;
    const std::string package = window.Path("full.tedf");
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), QString::fromStdString(package)));
    window.Write("a", QByteArray(200000, 'a'));
    window.form.Files().AddPaths({window.Path("a")});
    window.dialogs.m_packages = {package};
    window.Click("pak_create");
    window.FinishBuilds();
    QCOMPARE(window.ReportLines(), QStringList{Failure(QStringLiteral("EWriteError"),
                                                       QStringLiteral("Stream write error"))});
    QCOMPARE(window.Find<QListView>("error_list")->model()->index(0, 0).data(Qt::ToolTipRole),
             QVariant(QStringLiteral("File: ") + QString::fromStdString(package) +
                      QStringLiteral("\nNo space left on device")));
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // Closing while one long item is in progress stops that item at its next piece: the previous
  // package stays, no temporary file is left, and the item is not read to its end.
  void closingDuringALongItemStopsIt() {
    HeldClock clock;
    WindowFixture window(ResourcesWith(clock));
    window.Write("out.tedf", "previous package");
    window.Write("big", QByteArray(4 << 20, 'x'));  // four pieces
    window.form.Files().AddPaths({window.Path("big")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    const QStringList filesBefore = FilesIn(window.temp.path());
    window.Click("pak_create");
    clock.WaitUntilHeld();
    window.form.close();
    clock.Open();
    window.FinishBuilds();
    QVERIFY(clock.HeldCalls() < 3);
    QCOMPARE(window.Read(window.Path("out.tedf")), QByteArray("previous package"));
    QCOMPARE(FilesIn(window.temp.path()), filesBefore);
    QCOMPARE(window.ReportLines(), QStringList{});
  }

  // A build from the window keeps a record cache, so the next build of that package copies the
  // records of unchanged files; the package is the same either way.
  void buildsKeepARecordCacheSilently() {
    WindowFixture window;
    window.Write("a", QByteArray(5000, 'a'));
    window.form.Files().AddPaths({window.Path("a"), window.Path("a")});
    window.dialogs.m_packages = {window.Path("out.tedf"), window.Path("out.tedf")};
    window.Click("pak_create");
    window.FinishBuilds();
    const QByteArray first = window.Read(window.Path("out.tedf"));
    QCOMPARE(QDir(QString::fromStdString(*window.policy.recordCacheFolder))
                 .entryList(QDir::Files)
                 .size(),
             1);
    window.Click("pak_create");
    window.FinishBuilds();
    QCOMPARE(window.ReportLines(), QStringList{QStringLiteral("#> errors: 0 | warnings: 0")});
    // Same seed, same list: the rebuild, made from the cache, is the same package.
    QCOMPARE(window.Read(window.Path("out.tedf")), first);
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // A damaged record cache only makes the rebuild a full one: the window, like the cache that
  // cannot be written, says nothing of it, and the package is the same.
  void aDamagedRecordCacheIsSilent() {
    WindowFixture window;
    window.Write("a", QByteArray(5000, 'a'));
    window.form.Files().AddPaths({window.Path("a")});
    window.dialogs.m_packages = {window.Path("out.tedf"), window.Path("out.tedf")};
    window.Click("pak_create");
    window.FinishBuilds();
    const QByteArray first = window.Read(window.Path("out.tedf"));
    const QDir caches(QString::fromStdString(*window.policy.recordCacheFolder));
    const QStringList files = caches.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile cache(caches.filePath(files.front()));
    QVERIFY(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(cache.write("not a record cache") > 0);
    cache.close();
    window.Click("pak_create");
    window.FinishBuilds();
    QCOMPARE(window.ReportLines(), QStringList{QStringLiteral("#> errors: 0 | warnings: 0")});
    QCOMPARE(window.Read(window.Path("out.tedf")), first);
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // " create pak" choosing a listed file (the file itself, or a symlink to it) refuses it
  // before writing anything: one failure line names the clash, and the file and the previous
  // package stay as they were.
  void aListedFileIsNeverThePackage() {
    WindowFixture window;
    window.Write("a", QByteArray("alpha"));
    window.Write("b", QByteArray("bravo"));
    QVERIFY(QFile::link(QString::fromStdString(window.Path("b")),
                        QString::fromStdString(window.Path("b-link"))));
    window.form.Files().AddPaths({window.Path("a"), window.Path("b")});
    const QStringList filesBefore = FilesIn(window.temp.path());
    for (const char* chosen : {"b", "b-link"}) {
      window.dialogs.m_packages = {window.Path(chosen)};
      window.Click("pak_create");
      window.FinishBuilds();
      QCOMPARE(window.ReportLines(),
               QStringList{QStringLiteral("ERR: EFCreateError \u043e\u0448\u0438\u0431\u043a\u0430"
                                          " \u0441 \u0441\u043e\u043e\u0431\u0449\u0435\u043d"
                                          "\u0438\u0435\u043c : Cannot create file \"") +
                           QString::fromStdString(window.Path(chosen)) +
                           QStringLiteral("\". Entry 2 of the list, \"") +
                           QString::fromStdString(window.Path("b")) +
                           QStringLiteral("\", is the package being built")});
      QCOMPARE(window.Read(window.Path("a")), QByteArray("alpha"));
      QCOMPARE(window.Read(window.Path("b")), QByteArray("bravo"));
      QCOMPARE(FilesIn(window.temp.path()), filesBefore);
      QVERIFY(window.errorBox.m_texts.isEmpty());
    }
  }

  // " create pak" choosing the current project file, or a link to it, refuses it as it refuses a
  // listed file: the project stays as it was, and nothing is written.
  void theCurrentProjectIsNeverThePackage_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the project file")
        << QStringLiteral("game.tpk") << QStringLiteral("It is the project file");
    QTest::newRow("a link to it") << QStringLiteral("link.tpk")
                                  << QStringLiteral("It is the project file \"<project>\"");
  }
  void theCurrentProjectIsNeverThePackage() {
    QFETCH(QString, chosen);
    QFETCH(QString, reason);
    WindowFixture window;
    window.Write("a", QByteArray("alpha"));
    const QByteArray project = QByteArray::fromStdString(window.Path("a") + "\r\n");
    window.Write("game.tpk", project);
    QVERIFY(QFile::link(QString::fromStdString(window.Path("game.tpk")),
                        QString::fromStdString(window.Path("link.tpk"))));
    window.form.LoadProjectFile(window.Path("game.tpk"));
    const QStringList filesBefore = FilesIn(window.temp.path());
    const std::string package = window.Path(chosen.toUtf8().constData());
    window.dialogs.m_packages = {package};
    window.Click("pak_create");
    window.FinishBuilds();
    reason.replace(QStringLiteral("<project>"), QString::fromStdString(window.Path("game.tpk")));
    QCOMPARE(window.ReportLines(), QStringList{Failure(QStringLiteral("EFCreateError"),
                                                       QStringLiteral("Cannot create file \"") +
                                                           QString::fromStdString(package) +
                                                           QStringLiteral("\". ") + reason)});
    QCOMPARE(window.Read(window.Path("game.tpk")), project);
    QCOMPARE(FilesIn(window.temp.path()), filesBefore);
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  // Closing mid-build stops it at its next step: the previous package stays as it was and no
  // temporary file is left behind.
  void closingDuringBuildInterruptsIt() {
    auto window = std::make_unique<WindowFixture>();
    window->Write("out.tedf", "previous package");
    window->Write("a", QByteArray(1000, 'a'));
    window->Write("b", QByteArray(1000, 'b'));
    window->form.Files().AddPaths({window->Path("a"), window->Path("b")});
    window->dialogs.m_packages = {window->Path("out.tedf")};
    const QStringList filesBefore = FilesIn(window->temp.path());
    AtFirstPause(*window, [&window] { window->form.close(); });
    window->Click("pak_create");
    window->FinishBuilds();
    QVERIFY(window->form.Closing());
    QVERIFY(!window->form.isVisible());
    QCOMPARE(window->Read(window->Path("out.tedf")), QByteArray("previous package"));
    QCOMPARE(FilesIn(window->temp.path()), filesBefore);
    QVERIFY(!window->ReportLines().contains(QStringLiteral("#> errors: 0 | warnings: 0")));
    window.reset();  // the window goes after its build has returned
  }
};

QTEST_MAIN(WindowBuildTest)
#include "WindowBuildTest.moc"
