// " load project" off the window's thread: the list changes only once the project is read
// whole, as one undo step; Esc, a newer load, a failure and closing the window each leave the
// list as a load on the window's thread would have. The loads are held at a gate the test opens,
// so a load is still running exactly as long as the test needs.
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/base/FileDescriptor.h"
#include "project/LoadedProject.h"
#include "tests/ui/WindowFixture.h"
#include "ui/list/FileListView.h"
#include "ui/widgets/ProgressGauge.h"

using tessor::LoadedProject;
using tessor::ProjectLoadWatch;
using tessor::ui::ProgressGauge;
using tessor::ui::test::WindowFixture;
using namespace std::chrono_literals;

namespace {

// Holds every load before it reads a byte until opened, or until the load is told to stop.
class LoadGate {
 public:
  tessor::ui::ProjectLoadJob::Loader Loader() {
    return [this](const std::string& path,
                  const ProjectLoadWatch& watch) -> std::optional<LoadedProject> {
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        // A stop is a flag, not a notice, so the wait looks at it now and then.
        while (!m_open && !watch.StopAsked()) {
          m_opened.wait_for(lock, 5ms);
        }
      }
      std::optional<LoadedProject> loaded = tessor::LoadProjectForList(path, watch);
      ++m_returned;
      return loaded;
    };
  }
  void Open() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_opened.notify_all();
  }
  int Waiting() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting;
  }
  int Returned() const { return m_returned.load(); }

 private:
  std::mutex m_mutex;
  std::condition_variable m_opened;
  bool m_open = false;
  int m_waiting = 0;
  std::atomic<int> m_returned{0};
};

// Esc as the user presses it: into the window that has the keyboard.
void PressEscape(WindowFixture& window) {
  window.form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window.form));
  QTest::keyClick(window.Find("CheckListBox1"), Qt::Key_Escape);
}

// A window whose list holds two entries, the first checked, and whose loads wait at the gate.
struct GatedWindow {
  LoadGate gate;
  WindowFixture window{std::nullopt, gate.Loader()};
  const std::vector<std::string> before{"old 1", "old 2"};

  GatedWindow() {
    window.form.Files().AddPaths(before);
    window.form.Files().SetChecked(0, true);
    window.Write("game.tpk", "/src/a.png\r\n/src/b c.wav\r\n");
  }
  // " load project" of path as the user starts it; the command returns with the load running.
  void StartLoad(const std::string& path) {
    window.dialogs.m_projectsToOpen.push_back(path);
    window.form.LoadProject();
  }
  void ExpectListAsBefore() {
    QCOMPARE(window.form.Files().Paths(), before);
    QVERIFY(window.form.Files().IsChecked(0));
    QVERIFY(window.form.CurrentProjectPath().empty());
  }
};

const std::vector<std::string> kGamePaths{"/src/a.png", "/src/b c.wav"};

}  // namespace

class WindowLoadTest : public QObject {
  Q_OBJECT

 private slots:
  void loadReplacesTheListWholeAsOneUndoStep() {
    GatedWindow gated;
    WindowFixture& window = gated.window;
    auto* gauge = window.Find<ProgressGauge>("pak_bar");

    gated.StartLoad(window.Path("game.tpk"));
    QTRY_COMPARE(gated.gate.Waiting(), 1);
    QVERIFY(window.form.Loading());
    gated.ExpectListAsBefore();
    QVERIFY(gauge->Detail().startsWith(QStringLiteral("loading the project")));

    gated.gate.Open();
    QTRY_VERIFY(!window.form.Loading());
    QVERIFY(window.errorBox.m_texts.isEmpty());
    QCOMPARE(window.form.Files().Paths(), kGamePaths);
    QVERIFY(!window.form.Files().IsChecked(0));
    QCOMPARE(window.form.CurrentProjectPath(), window.Path("game.tpk"));
    QCOMPARE(window.Find<tessor::ui::FileListView>("CheckListBox1")->model()->rowCount(), 2);
    // The gauge shows what it did before the load.
    QVERIFY(gauge->Detail().isEmpty());
    QCOMPARE(gauge->Progress(), 0);

    window.form.UndoListEdit();
    gated.ExpectListAsBefore();
    window.form.RedoListEdit();
    QCOMPARE(window.form.Files().Paths(), kGamePaths);
    QCOMPARE(window.form.CurrentProjectPath(), window.Path("game.tpk"));
  }

  void escapeDuringALoadLeavesTheListAsItWas() {
    GatedWindow gated;
    WindowFixture& window = gated.window;
    gated.StartLoad(window.Path("game.tpk"));
    QTRY_COMPARE(gated.gate.Waiting(), 1);

    PressEscape(window);
    QVERIFY(!window.form.Loading());
    QVERIFY(window.Find<ProgressGauge>("pak_bar")->Detail().isEmpty());
    // The stopped load ends on its own thread; nothing of it may reach the list afterwards.
    gated.gate.Open();
    QTRY_COMPARE(gated.gate.Returned(), 1);
    QCoreApplication::processEvents();
    gated.ExpectListAsBefore();
    QVERIFY(window.errorBox.m_texts.isEmpty());
    // Nothing to undo either: the list's last recorded state is the one it has.
    window.form.UndoListEdit();
    gated.ExpectListAsBefore();
  }

  // The newer choice replaces the load still running: only it reaches the list, as one step.
  void aSecondLoadReplacesTheFirst() {
    GatedWindow gated;
    WindowFixture& window = gated.window;
    window.Write("other.tpk", "/other/x\r\n");
    gated.StartLoad(window.Path("other.tpk"));
    QTRY_COMPARE(gated.gate.Waiting(), 1);
    gated.StartLoad(window.Path("game.tpk"));
    QTRY_COMPARE(gated.gate.Waiting(), 2);

    gated.gate.Open();
    QTRY_VERIFY(!window.form.Loading());
    QTRY_COMPARE(gated.gate.Returned(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(window.form.Files().Paths(), kGamePaths);
    QCOMPARE(window.form.CurrentProjectPath(), window.Path("game.tpk"));
    window.form.UndoListEdit();
    gated.ExpectListAsBefore();
  }

  // A load that fails off the window's thread shows the same box as one that failed on it,
  // and leaves the list alone; so does a project too large to be one, refused unread.
  void aFailedLoadShowsTheUsualBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QStringLiteral("gone.tpk")
                             << QStringLiteral(
                                    "Cannot open file \"%1\". No such file or directory.");
    QTest::newRow("larger than 2 GiB")
        << QStringLiteral("huge.tpk")
        << QStringLiteral(
               "The project file \"%1\" is 3,221,225,472 bytes long, more than a "
               "project file may hold (2,147,483,647 bytes, 2 GiB)");
  }
  void aFailedLoadShowsTheUsualBox() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    GatedWindow gated;
    WindowFixture& window = gated.window;
    const std::string path = window.Path(name.toUtf8().constData());
    if (name == QLatin1String("huge.tpk")) {
      const tessor::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
      QVERIFY(file.IsOpen());
      QCOMPARE(::ftruncate(file.Get(), off_t{3} * 1024 * 1024 * 1024), 0);
    }
    gated.StartLoad(path);
    QTRY_COMPARE(gated.gate.Waiting(), 1);
    gated.gate.Open();
    QTRY_VERIFY(!window.form.Loading());
    QCOMPARE(window.errorBox.m_texts, QStringList{message.arg(QString::fromStdString(path))});
    gated.ExpectListAsBefore();
  }

  // Closing while a load waits neither hangs nor lets the load reach the list; the window's
  // end waits for the load's thread, which gives up at the stop.
  void closingDuringALoad() {
    auto gated = std::make_unique<GatedWindow>();
    WindowFixture& window = gated->window;
    gated->StartLoad(window.Path("game.tpk"));
    QTRY_COMPARE(gated->gate.Waiting(), 1);

    QVERIFY(window.form.close());
    QVERIFY(!window.form.Loading());
    QCoreApplication::processEvents();
    gated->ExpectListAsBefore();
    gated.reset();
  }
};

QTEST_MAIN(WindowLoadTest)
#include "WindowLoadTest.moc"
