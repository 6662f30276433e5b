// How the window copes with a list of 100,000 entries, and what following a long build costs.
// Every command is run through the window's own handler in a shown window, and its time
// includes the events it leaves behind (the view's layout and repaint). Each benchmark checks
// the command's result too, so a command that quietly did nothing cannot pass for a fast one.
//
// Built with -DTESSOR_BENCH=ON, run by hand (bench/README.md); not part of the test suite.
#include <time.h>

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/RandomGenerator.h"
#include "core/packaging/BuildHost.h"
#include "core/packaging/PackageBuild.h"
#include "project/ProjectSession.h"
#include "project/policy/PolicyBuildResources.h"
#include "tests/ui/WindowFixture.h"
#include "ui/base/Clock.h"
#include "ui/list/FileListView.h"
#include "ui/packaging/BuildReportModel.h"
#include "ui/packaging/WindowBuildHost.h"
#include "ui/widgets/FindBar.h"
#include "ui/widgets/PasswordBox.h"
#include "ui/widgets/ProgressGauge.h"

using tessor::ui::FileListView;
using tessor::ui::FindBar;
using tessor::ui::test::WindowFixture;

using tessor::ui::MainWindow;

namespace {

constexpr int kEntries = 100'000;
constexpr int kAdded = 10'000;
constexpr int kBuildFiles = 20'000;
// After every kMissingEvery files the list names one that does not exist, so the build also
// writes report lines.
constexpr int kMissingEvery = 20;

// Paths shaped like an asset tree: folders of a few hundred files, names of some length.
std::vector<std::string> AssetPaths(int count, const char* root) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    paths.push_back(std::string("/home/artist/projects/") + root + "/level" +
                    std::to_string(i / 500) + "/textures/surface_" + std::to_string(i) +
                    "_diffuse.png");
  }
  return paths;
}

// CPU time of the calling thread: less disturbed than wall time by whatever else the shared
// machine runs, and the window's share of a build is spent on this thread.
double MainThreadCpuMs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void LetEventsRun() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// A load that does not end at once goes on off the window's thread; its time counts until the
// list has the project.
void FinishLoad(MainWindow& window) {
  while (window.Loading()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  LetEventsRun();
}

int CheckedCount(const tessor::FileList& list) {
  int checked = 0;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    checked += list.IsChecked(i) ? 1 : 0;
  }
  return checked;
}

// Paints as the view's own delegate does and notes which rows it painted.
class CountingDelegate : public QAbstractItemDelegate {
 public:
  CountingDelegate(QAbstractItemDelegate* inner, QObject* parent)
      : QAbstractItemDelegate(parent), m_inner(inner) {}

  QSet<int> m_rowsPainted;
  int m_paints = 0;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    auto* self = const_cast<CountingDelegate*>(this);
    self->m_rowsPainted.insert(index.row());
    ++self->m_paints;
    m_inner->paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return m_inner->sizeHint(option, index);
  }

 private:
  QPointer<QAbstractItemDelegate> m_inner;
};

// Builds as the window does, with the window's options, but shows nothing: no gauge, no
// report view, no list view. Its builds still let events run between steps, as the window's do, so
// the difference between the two builds is what the window spends on being told.
class IgnoringHost : public tessor::BuildHost {
 public:
  IgnoringHost(std::string packagePath, WindowFixture& window)
      : m_packagePath(std::move(packagePath)), m_window(window) {}

  std::optional<std::string> ChoosePackagePath() override { return m_packagePath; }
  bool UsePassword() override { return Box("use_passw"); }
  std::string PasswordText() override {
    return m_window.Find<tessor::ui::PasswordBox>("use_maskpasw")->Password().toStdString();
  }
  bool UseCryptography() override { return Box("use_crypt"); }
  bool UseAutosave() override { return false; }
  void SetProgressMaximum(std::int32_t) override {}
  void SetProgress(std::int32_t) override {}
  bool InterruptRequested() override { return false; }
  void Autosave(const std::string&) override {}

 private:
  bool Box(const char* name) { return m_window.Find<QCheckBox>(name)->isChecked(); }

  std::string m_packagePath;
  WindowFixture& m_window;
};

}  // namespace

class WindowScaleBenchmark : public QObject {
  Q_OBJECT

 public:
  // Before the application exists: offscreen unless told otherwise, so a run needs no display.
  static void initMain() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_buildFolder.isValid());
    // Small files of 1 to 4 KiB: text with some repetition, so deflating has work to do.
    QByteArray text;
    for (int i = 0; text.size() < 4096; ++i) {
      text += "line " + QByteArray::number(i * 7919 % 1000) + " of a small asset file\n";
    }
    for (int i = 0; i < kBuildFiles; ++i) {
      const QString path = m_buildFolder.filePath(QStringLiteral("f%1.txt").arg(i));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      const QByteArray bytes = text.mid(i % 97, 1024 + (i * 31) % 3072);
      QCOMPARE(file.write(bytes), bytes.size());
      m_buildPaths.push_back(path.toStdString());
      if (i % kMissingEvery == kMissingEvery - 1) {
        m_buildPaths.push_back(
            m_buildFolder.filePath(QStringLiteral("missing%1.txt").arg(i)).toStdString());
        ++m_missing;
      }
    }
  }

  void addFiles() {
    WindowFixture window;
    Fill(window);
    window.dialogs.m_filesToAdd.push_back(AssetPaths(kAdded, "added"));
    QBENCHMARK_ONCE {
      window.form.AddFiles();
      LetEventsRun();
    }
    QCOMPARE(window.form.Files().Count(), kEntries + kAdded);
    QCOMPARE(View(window)->model()->rowCount(), kEntries + kAdded);
    QCOMPARE(window.form.Files().PathAt(kEntries + kAdded - 1), AssetPaths(kAdded, "added").back());
  }

  void selectAll() {
    WindowFixture window;
    Fill(window);
    QBENCHMARK_ONCE {
      window.form.CheckAllFiles();
      LetEventsRun();
    }
    QCOMPARE(CheckedCount(window.form.Files()), kEntries);
  }

  void unselectAll() {
    WindowFixture window;
    Fill(window);
    window.form.Files().SetAllChecked(true);
    LetEventsRun();
    QBENCHMARK_ONCE {
      window.form.UncheckAllFiles();
      LetEventsRun();
    }
    QCOMPARE(CheckedCount(window.form.Files()), 0);
  }

  void deleteEverySecond() {
    WindowFixture window;
    Fill(window);
    for (std::int32_t i = 0; i < kEntries; i += 2) {
      window.form.Files().SetChecked(i, true);
    }
    LetEventsRun();
    QBENCHMARK_ONCE {
      window.form.DeleteCheckedFiles();
      LetEventsRun();
    }
    QCOMPARE(window.form.Files().Count(), kEntries / 2);
    QCOMPARE(View(window)->model()->rowCount(), kEntries / 2);
    QCOMPARE(window.form.Files().PathAt(0), m_listPaths[1]);
    QCOMPARE(window.form.Files().PathAt(kEntries / 2 - 1), m_listPaths[kEntries - 1]);
    QCOMPARE(CheckedCount(window.form.Files()), 0);
  }

  // Alt+End with every second entry checked: 50,000 entries gathered at the bottom, then
  // Ctrl+Z, which moves them back.
  void moveEverySecondToTheBottom() {
    WindowFixture window;
    Fill(window);
    for (std::int32_t i = 0; i < kEntries; i += 2) {
      window.form.Files().SetChecked(i, true);
    }
    LetEventsRun();
    QBENCHMARK_ONCE {
      window.form.MoveRowsToBottom();
      LetEventsRun();
    }
    QCOMPARE(window.form.Files().PathAt(0), m_listPaths[1]);
    QCOMPARE(window.form.Files().PathAt(kEntries / 2), m_listPaths[0]);
    QCOMPARE(window.form.Files().PathAt(kEntries - 1), m_listPaths[kEntries - 2]);
    QElapsedTimer undo;
    undo.start();
    window.form.UndoListEdit();
    LetEventsRun();
    qInfo("undo: %lld ms", static_cast<long long>(undo.elapsed()));
    QCOMPARE(window.form.Files().PathAt(0), m_listPaths[0]);
    QCOMPARE(window.form.Files().PathAt(kEntries - 1), m_listPaths[kEntries - 1]);
  }

  // Alt+Up of one run of 1,000 checked entries in the middle of the list, the current row
  // among them.
  void moveOneRunUp() {
    WindowFixture window;
    Fill(window);
    const std::int32_t first = kEntries / 2;
    for (std::int32_t i = first; i < first + 1000; ++i) {
      window.form.Files().SetChecked(i, true);
    }
    auto* view = View(window);
    view->selectionModel()->setCurrentIndex(view->model()->index(first + 10, 0),
                                            QItemSelectionModel::ClearAndSelect);
    LetEventsRun();
    QBENCHMARK_ONCE {
      window.form.MoveRowsUp();
      LetEventsRun();
    }
    QCOMPARE(window.form.Files().PathAt(first - 1), m_listPaths[first]);
    QCOMPARE(window.form.Files().PathAt(first + 999), m_listPaths[first - 1]);
    QCOMPARE(view->CurrentRow(), first + 9);
  }

  void clearAll() {
    WindowFixture window;
    Fill(window);
    QBENCHMARK_ONCE {
      window.form.ClearAll();
      LetEventsRun();
    }
    QCOMPARE(window.form.Files().Count(), 0);
    QCOMPARE(View(window)->model()->rowCount(), 0);
  }

  void saveProject() {
    WindowFixture window;
    Fill(window);
    const std::string project = window.Path("list.tpk");
    window.dialogs.m_projectsToSave.push_back(project);
    QBENCHMARK_ONCE {
      window.form.SaveProject();
      LetEventsRun();
    }
    QVERIFY(window.errorBox.m_texts.isEmpty());
    const QByteArray saved = window.Read(project);
    QCOMPARE(saved.count("\r\n"), kEntries);
    QVERIFY(saved.endsWith(QByteArray::fromStdString(m_listPaths.back() + "\r\n")));
  }

  void loadProject() {
    WindowFixture window;
    QByteArray text;
    for (const std::string& path : m_listPaths) {
      text += QByteArray::fromStdString(path) + "\r\n";
    }
    window.Write("list.tpk", text);
    window.dialogs.m_projectsToOpen.push_back(window.Path("list.tpk"));
    QBENCHMARK_ONCE {
      window.form.LoadProject();
      FinishLoad(window.form);
    }
    QVERIFY(window.errorBox.m_texts.isEmpty());
    QCOMPARE(window.form.Files().Count(), kEntries);
    QCOMPARE(window.form.Files().PathAt(kEntries - 1), m_listPaths.back());
    QCOMPARE(window.form.CurrentProjectPath(), window.Path("list.tpk"));
  }

  // Undo and redo of each list command at 100,000 entries: Ctrl+Z, then Ctrl+Shift+Z.
  void undoAndRedo_data() {
    QTest::addColumn<QString>("command");
    for (const char* command :
         {"add file", "delete file", "select all", "unselect all", "clear all", "load project"}) {
      QTest::newRow(command) << QString::fromLatin1(command);
    }
  }

  void undoAndRedo() {
    QFETCH(QString, command);
    WindowFixture window;
    Fill(window);
    if (command == QLatin1String("unselect all")) {
      window.form.Files().SetAllChecked(true);
    }
    for (std::int32_t i = 0; command == QLatin1String("delete file") && i < kEntries; i += 2) {
      window.form.Files().SetChecked(i, true);
    }
    if (command == QLatin1String("load project")) {
      QByteArray text;
      for (const std::string& path : AssetPaths(kEntries, "other")) {
        text += QByteArray::fromStdString(path) + "\r\n";
      }
      window.Write("other.tpk", text);
      window.dialogs.m_projectsToOpen.push_back(window.Path("other.tpk"));
    }
    window.dialogs.m_filesToAdd.push_back(AssetPaths(kAdded, "added"));
    LetEventsRun();
    const std::vector<std::string> pathsBefore = window.form.Files().Paths();
    const std::vector<bool> marksBefore = window.form.Files().Marks();
    const std::map<QString, void (MainWindow::*)()> commands = {
        {QStringLiteral("add file"), &MainWindow::AddFiles},
        {QStringLiteral("delete file"), &MainWindow::DeleteCheckedFiles},
        {QStringLiteral("select all"), &MainWindow::CheckAllFiles},
        {QStringLiteral("unselect all"), &MainWindow::UncheckAllFiles},
        {QStringLiteral("clear all"), &MainWindow::ClearAll},
        {QStringLiteral("load project"), &MainWindow::LoadProject}};
    (window.form.*commands.at(command))();
    FinishLoad(window.form);
    const std::vector<std::string> pathsAfter = window.form.Files().Paths();
    const std::vector<bool> marksAfter = window.form.Files().Marks();

    QBENCHMARK_ONCE {
      window.form.UndoListEdit();
      LetEventsRun();
    }
    QVERIFY(window.form.Files().Paths() == pathsBefore);
    QVERIFY(window.form.Files().Marks() == marksBefore);
    QElapsedTimer redo;
    redo.start();
    window.form.RedoListEdit();
    LetEventsRun();
    qInfo("redo: %lld ms", static_cast<long long>(redo.elapsed()));
    QVERIFY(window.form.Files().Paths() == pathsAfter);
    QVERIFY(window.form.Files().Marks() == marksAfter);
  }

  // One keystroke whose answer is the last row, so the search walks the whole list.
  void typeAheadKeystroke() {
    WindowFixture window;
    Fill(window);
    window.form.Files().AddPaths({"/zz/last.png"});
    FileListView* view = View(window);
    tessor::ui::SteadyTime now{};
    view->SetClock([&now] { return now; });
    view->setFocus();
    LetEventsRun();
    QBENCHMARK_ONCE {
      QTest::keyClick(view, Qt::Key_Slash);
      now += std::chrono::milliseconds(10);
      QTest::keyClick(view, Qt::Key_Z);
      LetEventsRun();
    }
    QCOMPARE(view->SelectedRow(), kEntries);
  }

  // A text matching only the last row given to the find bar at once, as a paste: the search
  // walks the whole list, and the last row becomes current.
  void findMatchAtTheEnd() {
    WindowFixture window;
    Fill(window);
    window.form.OpenFindBar();
    LetEventsRun();
    auto* bar = window.form.findChild<FindBar*>(QStringLiteral("find_bar"));
    QBENCHMARK_ONCE {
      bar->TextBox()->insert(QStringLiteral("surface_99999_"));
      LetEventsRun();
    }
    QCOMPARE(View(window)->CurrentRow(), kEntries - 1);
    QCOMPARE(bar->CountLabel()->text(), QStringLiteral("1 of 1"));
  }

  // Tick all of the 50,000 even-numbered entries a glob found, one step to undo.
  void tickAllFound() {
    WindowFixture window;
    Fill(window);
    window.form.OpenFindBar();
    auto* bar = window.form.findChild<FindBar*>(QStringLiteral("find_bar"));
    bar->TextBox()->insert(QStringLiteral("*[02468]_diffuse.png"));
    LetEventsRun();
    QCOMPARE(bar->CountLabel()->text(), QStringLiteral("1 of 50,000"));
    QBENCHMARK_ONCE {
      window.form.TickFound();
      LetEventsRun();
    }
    const std::vector<bool> marks = window.form.Files().Marks();
    QCOMPARE(std::count(marks.begin(), marks.end(), true), kEntries / 2);
    QVERIFY(marks[0] && !marks[1]);
  }

  // Tick missing over 100,000 entries, none of which is on disk: one look at each, off the
  // window's thread. Measured until the ticks are there, with the longest time the window's
  // thread was held in one go meanwhile (the command itself, or one turn of its event loop).
  void tickMissing() {
    WindowFixture window;
    Fill(window);
    const tessor::FileList& list = window.form.Files();
    qint64 started = 0;
    qint64 longestTurn = 0;
    QBENCHMARK_ONCE {
      QElapsedTimer held;
      held.start();
      window.form.TickMissing();
      started = held.elapsed();
      while (!list.IsChecked(kEntries - 1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        held.restart();
        QCoreApplication::processEvents();
        longestTurn = std::max(longestTurn, held.elapsed());
      }
      LetEventsRun();
    }
    qInfo(
        "tick missing: the command held the window's thread %lld ms, its longest turn of the "
        "event loop after that %lld ms",
        static_cast<long long>(started), static_cast<long long>(longestTurn));
    QCOMPARE(CheckedCount(list), kEntries);
  }

  // A page down in the middle of the list: the time, and which rows were painted for it.
  void scrollStep() {
    WindowFixture window;
    Fill(window);
    FileListView* view = View(window);
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    LetEventsRun();
    auto* counting = new CountingDelegate(view->itemDelegate(), view);
    view->setItemDelegate(counting);
    view->viewport()->repaint();
    const int visible = static_cast<int>(counting->m_rowsPainted.size());
    QVERIFY(visible > 0);
    counting->m_rowsPainted.clear();
    counting->m_paints = 0;
    const int before = bar->value();
    QBENCHMARK_ONCE {
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      LetEventsRun();
    }
    QVERIFY(bar->value() > before);
    QVERIFY(!counting->m_rowsPainted.isEmpty());
    const int first =
        *std::min_element(counting->m_rowsPainted.begin(), counting->m_rowsPainted.end());
    const int last =
        *std::max_element(counting->m_rowsPainted.begin(), counting->m_rowsPainted.end());
    qInfo("%d rows fit the view; the step painted %d rows (%d..%d) in %d row paints", visible,
          static_cast<int>(counting->m_rowsPainted.size()), first, last, counting->m_paints);
    // Only rows now in view, each once; a row cut at the bottom edge may come on top.
    const int top = view->indexAt(QPoint(0, 0)).row();
    QVERIFY2(first >= top && last <= top + visible, qPrintable(QString::number(top)));
    QVERIFY(counting->m_paints <= visible + 1);
  }

  // The same build of 20,000 small files twice: through the window, with its gauge, report
  // view and list view told of every step, and through a host that ignores all of that.
  // What a build of 20,000 items asks of its host, without the build: after each item the
  // interrupt check, messages, the gauge and messages again, and a report line every 20 items;
  // through the window's own host, with the window's report paced as during its builds, and
  // through the ignoring host. The difference is the cost of being told, free of the noise of
  // the build's file work and threads.
  void notificationSteps_data() {
    QTest::addColumn<bool>("throughWindow");
    QTest::newRow("window") << true;
    QTest::newRow("ignoring host") << false;
  }

  void notificationSteps() {
    QFETCH(bool, throughWindow);
    WindowFixture window;
    window.form.Files().AddPaths(m_buildPaths);
    window.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.form));
    LetEventsRun();
    auto* gauge = window.Find<tessor::ui::ProgressGauge>("pak_bar");
    tessor::ProjectSession session(window.form.Files(), window.form.Report(), window.dialogs,
                                   tessor::DataFolder(window.dataFolder));
    tessor::ui::WindowBuildHost windowHost(
        {nullptr, nullptr, nullptr, nullptr, gauge}, window.dialogs, window.form.Files(), session,
        window.errorBox, [] { return false; }, window.dataFolder);
    IgnoringHost quietHost(window.Path("out.pak"), window);
    tessor::BuildHost& host = throughWindow ? static_cast<tessor::BuildHost&>(windowHost)
                                            : static_cast<tessor::BuildHost&>(quietHost);
    tessor::BuildReport quietReport;
    tessor::BuildReport& report = throughWindow ? window.form.Report() : quietReport;
    auto* reportModel =
        qobject_cast<tessor::ui::BuildReportModel*>(window.Find<QListView>("error_list")->model());
    QVERIFY(reportModel != nullptr);
    QBENCHMARK {
      const tessor::ui::ReportPacing pacing(*reportModel);
      report.ClearReport();
      host.SetProgressMaximum(kBuildFiles - 1);
      for (int item = 0; item < kBuildFiles; ++item) {
        QVERIFY(!host.InterruptRequested());
        if (item % kMissingEvery == 0) {
          report.AppendLine(m_buildPaths[static_cast<std::size_t>(item)]);
        }
        QCoreApplication::processEvents();
        host.SetProgress(item);
        QCoreApplication::processEvents();
      }
    }
    LetEventsRun();
    QCOMPARE(report.LineCount(), static_cast<std::size_t>(kBuildFiles / kMissingEvery));
    if (throughWindow) {
      QCOMPARE(gauge->Percent(), 100);
      QCOMPARE(reportModel->rowCount(), kBuildFiles / kMissingEvery);
    }
  }

  void buildNotifications_data() {
    QTest::addColumn<bool>("throughWindow");
    QTest::newRow("window") << true;
    QTest::newRow("ignoring host") << false;
  }

  void buildNotifications() {
    QFETCH(bool, throughWindow);
    BuildPair builds(*this);
    QBENCHMARK_ONCE {
      builds.Run(throughWindow);
    }
    CheckBuild(builds, throughWindow);
  }

  // The machine is shared, so its load drifts within seconds: pairs of the two builds, in
  // alternating order, each pair compared on its own, give a steadier share than two medians
  // taken minutes apart. Rebuilds copy every record from the package before (after one
  // unmeasured build), the cheapest build, where being told of each step weighs the most;
  // full builds find no package to copy from and deflate every file.
  void buildNotificationsInPairs_data() {
    QTest::addColumn<bool>("rebuild");
    QTest::addColumn<bool>("windowSide");
    QTest::addColumn<int>("pairs");
    QTest::newRow("rebuilds") << true << true << 15;
    QTest::newRow("full builds") << false << true << 9;
    // The ignoring host on both sides: what the pairs read when there is nothing to find.
    QTest::newRow("rebuilds, ignoring host both sides") << true << false << 15;
  }

  void buildNotificationsInPairs() {
    QFETCH(bool, rebuild);
    QFETCH(bool, windowSide);
    QFETCH(int, pairs);
    BuildPair builds(*this);
    if (rebuild) {
      builds.Run(false);
    }
    std::vector<double> shares;
    std::vector<double> cpuShares;
    std::vector<qint64> windowMs;
    std::vector<qint64> ignoringMs;
    for (int pair = 0; pair < pairs; ++pair) {
      qint64 ms[2] = {};
      double cpuMs[2] = {};
      for (int k = 0; k < 2; ++k) {
        // Side 0 is the window's (the ignoring host's too in the control row), side 1 the
        // ignoring host's; which goes first alternates from pair to pair.
        const int side = (pair + k) % 2;
        const bool throughWindow = side == 0 && windowSide;
        if (!rebuild) {
          std::remove(builds.window.Path("out.pak").c_str());
        }
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = MainThreadCpuMs();
        builds.Run(throughWindow);
        ms[side] = timer.elapsed();
        cpuMs[side] = MainThreadCpuMs() - cpuBefore;
        CheckBuild(builds, throughWindow);
      }
      windowMs.push_back(ms[0]);
      ignoringMs.push_back(ms[1]);
      shares.push_back(100.0 * static_cast<double>(ms[0] - ms[1]) / static_cast<double>(ms[1]));
      cpuShares.push_back(100.0 * (cpuMs[0] - cpuMs[1]) / cpuMs[1]);
      qInfo(
          "pair %d: side 0 %lld ms, ignoring host %lld ms, %+.1f %% (main thread CPU %.0f ms "
          "against %.0f ms)",
          pair + 1, ms[0], ms[1], shares.back(), cpuMs[0], cpuMs[1]);
    }
    const auto median = [](auto values) {
      std::sort(values.begin(), values.end());
      return values[values.size() / 2];
    };
    qInfo(
        "median: side 0 (%s) %lld ms, ignoring host %lld ms; median of the pairs' differences "
        "%+.1f %% (main thread CPU %+.1f %%)",
        windowSide ? "window" : "ignoring host", median(windowMs), median(ignoringMs),
        median(shares), median(cpuShares));
  }

 private:
  // One window holding the build's list and, beside it, the same list with nobody listening.
  struct BuildPair {
    explicit BuildPair(WindowScaleBenchmark& bench)
        : quietHost(window.Path("out.pak"), window), paths(bench.m_buildPaths) {
      window.form.Files().AddPaths(paths);
      quietList.AddPaths(paths);
      // The window's builds use its workers and record cache, so this one does too: a rebuild
      // of unchanged files copies their records either way.
      resources = tessor::BuildResourcesFor(window.policy);
      LetEventsRun();
    }

    void Run(bool throughWindow) {
      if (throughWindow) {
        window.dialogs.m_packages.push_back(window.Path("out.pak"));
        window.form.CreatePackage();
        window.FinishBuilds();
      } else {
        // Stepped as the window steps its builds, with the event loop turning between steps.
        tessor::PackageBuild build(quietList, quietReport, quietHost, generator, resources);
        build.SetWakeUp([] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::User)); });
        for (auto next = build.Step(); next != tessor::PackageBuild::Next::kDone;
             next = build.Step()) {
          QCoreApplication::processEvents(next == tessor::PackageBuild::Next::kWait
                                              ? QEventLoop::WaitForMoreEvents
                                              : QEventLoop::AllEvents);
        }
      }
      LetEventsRun();
    }

    WindowFixture window;
    tessor::FileList quietList;
    tessor::BuildReport quietReport;
    IgnoringHost quietHost;
    tessor::RandomGenerator generator{tessor::RandomGenerator::FixedSeed(7)};
    tessor::BuildResources resources;
    const std::vector<std::string>& paths;
  };

  void CheckBuild(BuildPair& builds, bool throughWindow) {
    const tessor::BuildReport& report =
        throughWindow ? builds.window.form.Report() : builds.quietReport;
    QCOMPARE(report.LineCount(), static_cast<std::size_t>(m_missing + 1));
    QCOMPARE(report.Lines().back(), tessor::SummaryLine(m_missing));
    const QByteArray built = builds.window.Read(builds.window.Path("out.pak"));
    QVERIFY(built.size() > kBuildFiles * 16);
    // Both ways give the same package: the same seed, the same options, the same files.
    if (m_firstPackage.isEmpty()) {
      m_firstPackage = built;
    } else {
      QCOMPARE(built, m_firstPackage);
    }
  }

  void Fill(WindowFixture& window) {
    if (m_listPaths.empty()) {
      m_listPaths = AssetPaths(kEntries, "game");
    }
    window.form.Files().AddPaths(m_listPaths);
    LetEventsRun();
    QCOMPARE(View(window)->model()->rowCount(), kEntries);
  }

  static FileListView* View(WindowFixture& window) {
    return window.Find<FileListView>("CheckListBox1");
  }

  QTemporaryDir m_buildFolder;
  std::vector<std::string> m_buildPaths;
  int m_missing = 0;
  std::vector<std::string> m_listPaths;
  QByteArray m_firstPackage;
};

QTEST_MAIN(WindowScaleBenchmark)
#include "WindowScaleBenchmark.moc"
