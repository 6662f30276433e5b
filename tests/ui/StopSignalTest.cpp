// SIGTERM and SIGHUP, as a desktop sends them when the user logs out, and SIGINT (Ctrl-C in the
// starting terminal) close the window as the
// user would: the program exits cleanly, and a running build is interrupted, keeping the
// previous package and leaving no temporary file.
#include <signal.h>

#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/base/Errors.h"
#include "tests/ui/WindowFixture.h"
#include "ui/app/StopSignalCloser.h"

using tessor::ui::StopSignalCloser;
using tessor::ui::test::WindowFixture;

namespace {

// True once the process has a handler of its own for signal (its SigCgt mask in /proc).
bool Catches(qint64 pid, int signal) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) {
    return false;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("SigCgt:")) {
      bool ok = false;
      const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
      return ok && (mask >> (signal - 1) & 1u) != 0;
    }
  }
  return false;
}

QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// CPU ticks the process has used so far, or -1 once it is gone.
qlonglong CpuTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) {
    return -1;
  }
  // The fields after the command name, which may hold blanks, start after its closing bracket.
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// Waits until the process has spent no CPU for a while: it is waiting for the user.
bool WaitUntilIdle(qint64 pid) {
  qlonglong before = CpuTicks(pid);
  for (int i = 0; i < 100; ++i) {
    QTest::qWait(300);
    const qlonglong now = CpuTicks(pid);
    if (now < 0) {
      return false;
    }
    if (now == before) {
      return true;
    }
    before = now;
  }
  return false;
}

void AddSignalRows() {
  QTest::addColumn<int>("signal");
  QTest::newRow("SIGTERM") << SIGTERM;
  QTest::newRow("SIGHUP") << SIGHUP;
  QTest::newRow("SIGINT") << SIGINT;
}

}  // namespace

class StopSignalTest : public QObject {
  Q_OBJECT

 private slots:
  // The real program on the offscreen platform: the signal ends it with status 0 at once,
  // however long it would otherwise have waited for the user.
  void programExitsCleanly_data() { AddSignalRows(); }
  void programExitsCleanly() {
    QFETCH(int, signal);
    QTemporaryDir config;
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(QStringLiteral(TESSOR_EDITOR_PATH), QStringList{});
    QVERIFY2(editor.waitForStarted(5000), qPrintable(editor.errorString()));
    // Sent before the program has its handler, the signal would simply kill it.
    QTRY_VERIFY_WITH_TIMEOUT(Catches(editor.processId(), signal), 10000);
    QVERIFY(editor.state() == QProcess::Running);

    QCOMPARE(::kill(static_cast<pid_t>(editor.processId()), signal), 0);
    QVERIFY2(editor.waitForFinished(5000), "still running after the signal");
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
  }

  // An error box of the start, shown before the user could do anything, obeys the signal as
  // later ones do: the program ends at once, where it used to hide its window and go on running.
  void signalDuringStartUpErrorBoxEndsTheProgram_data() {
    QTest::addColumn<bool>("unreadableProject");
    QTest::addColumn<bool>("badPasswordFile");
    QTest::newRow("project argument that cannot be read") << true << false;
    QTest::newRow("default password setting that cannot be read") << false << true;
    QTest::newRow("both") << true << true;
  }
  void signalDuringStartUpErrorBoxEndsTheProgram() {
    QFETCH(bool, unreadableProject);
    QFETCH(bool, badPasswordFile);
    QTemporaryDir config;
    if (badPasswordFile) {
      // A folder where the setting's file belongs cannot be read as one.
      QVERIFY(QDir(config.path()).mkpath(QStringLiteral("tessor/default-password")));
    }
    QStringList arguments;
    if (unreadableProject) {
      arguments << config.filePath(QStringLiteral("no such project.tpk"));
    }
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(QStringLiteral(TESSOR_EDITOR_PATH), arguments);
    QVERIFY2(editor.waitForStarted(5000), qPrintable(editor.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(Catches(editor.processId(), SIGTERM), 10000);
    // The box is up once the program waits for its OK.
    QVERIFY(WaitUntilIdle(editor.processId()));
    QVERIFY(editor.state() == QProcess::Running);

    QCOMPARE(::kill(static_cast<pid_t>(editor.processId()), SIGTERM), 0);
    const bool ended = editor.waitForFinished(1000);
    if (!ended) {
      editor.kill();
      editor.waitForFinished();
    }
    QVERIFY2(ended, "still running a second after the signal");
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
  }

  // Raised at a build's first pause: the window closes at the next turn of its event loop, and
  // the build stops at its next step.
  void signalDuringBuildInterruptsIt_data() { AddSignalRows(); }
  void signalDuringBuildInterruptsIt() {
    QFETCH(int, signal);
    auto window = std::make_unique<WindowFixture>();
    StopSignalCloser closer(window->form);
    window->Write("out.tedf", "previous package");
    window->Write("a", QByteArray(1000, 'a'));
    window->Write("b", QByteArray(1000, 'b'));
    window->Write("c", QByteArray(1000, 'c'));
    window->form.Files().AddPaths({window->Path("a"), window->Path("b"), window->Path("c")});
    window->dialogs.m_packages = {window->Path("out.tedf")};
    const QStringList filesBefore = FilesIn(window->temp.path());
    bool closingRightAfterRaise = true;
    window->dialogs.m_afterPackageChosen = [&] {
      QTimer::singleShot(0, [&] {
        QCOMPARE(::raise(signal), 0);
        // The handler only wrote a byte; the window learns of it when messages run next.
        closingRightAfterRaise = window->form.Closing();
      });
    };

    window->Click("pak_create");
    window->FinishBuilds();

    QVERIFY(!closingRightAfterRaise);
    QVERIFY(window->form.Closing());
    QVERIFY(!window->form.isVisible());
    QCOMPARE(window->Read(window->Path("out.tedf")), QByteArray("previous package"));
    QCOMPARE(FilesIn(window->temp.path()), filesBefore);
    QCOMPARE(window->ReportLines(), QStringList{});
    window.reset();
  }

  // Raised while a dialog waits for the user: the dialog closes as if cancelled and the window
  // closes too, so the program can end.
  void signalDuringADialogClosesBoth() {
    WindowFixture window;
    StopSignalCloser closer(window.form);
    bool dialogReturned = false;
    QTimer::singleShot(0, &window.form, [&] {
      QDialog dialog(&window.form);
      dialog.setModal(true);
      QTimer::singleShot(0, &dialog, [] { QCOMPARE(::raise(SIGTERM), 0); });
      QCOMPARE(dialog.exec(), int(QDialog::Rejected));
      dialogReturned = true;
    });
    while (!dialogReturned || window.form.isVisible()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QVERIFY(window.form.Closing());
  }

  // Once the closer is gone the handlers from before are back, so a signal does what it did.
  void handlersFromBeforeComeBack() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    QCOMPARE(::sigaction(SIGHUP, &ignore, &before), 0);
    struct sigaction termBefore {};
    QCOMPARE(::sigaction(SIGTERM, nullptr, &termBefore), 0);
    {
      WindowFixture window;
      StopSignalCloser closer(window.form);
      struct sigaction during {};
      QCOMPARE(::sigaction(SIGHUP, nullptr, &during), 0);
      QVERIFY(during.sa_handler != SIG_IGN && during.sa_handler != SIG_DFL);
      QVERIFY_THROWS_EXCEPTION(tessor::Exception, StopSignalCloser(window.form));
    }
    struct sigaction after {};
    QCOMPARE(::sigaction(SIGHUP, nullptr, &after), 0);
    QVERIFY(after.sa_handler == SIG_IGN);
    QCOMPARE(::sigaction(SIGTERM, nullptr, &after), 0);
    QVERIFY(after.sa_handler == termBefore.sa_handler);
    ::sigaction(SIGHUP, &before, nullptr);
  }
};

QTEST_MAIN(StopSignalTest)
#include "StopSignalTest.moc"
