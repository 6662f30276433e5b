// The X server goes away while a build is in progress: Qt ends the program with exit(1) from
// inside its event loop, skipping every destructor on the stack. The build's thread must be
// stopped before the program's static objects go, and its temporary and lock files removed:
// what is left is exactly what was there before.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/packaging/BuildsAtExit.h"
#include "tests/ui/RecordingErrorBox.h"
#include "tests/ui/ScriptedFileDialogs.h"
#include "ui/MainWindow.h"

namespace {

constexpr const char* kChildFolder = "TESSOR_DISPLAY_LOSS_FOLDER";

// The child's clock for progress news: the item's thread says it is in progress, then waits
// there until the program exits.
std::mutex g_mutex;
std::condition_variable g_exiting;
bool g_exited = false;

std::chrono::steady_clock::time_point HoldingClock(std::thread::id windowThread) {
  if (std::this_thread::get_id() != windowThread) {
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) {
      std::fputs("item in progress\n", stdout);
      std::fflush(stdout);
    }
    std::unique_lock lock(g_mutex);
    g_exiting.wait(lock, [] { return g_exited; });
  }
  return std::chrono::steady_clock::now();
}

// A window building one file into a new package in folder, whose only item stays in progress.
int RunChild(int argc, char** argv, const QString& folder) {
  // First thing, as the editor's main() does: the exit Qt calls then abandons the build.
  tessor::AbandonBuildsAtExit();
  QApplication app(argc, argv);
  tessor::ui::test::ScriptedFileDialogs dialogs;
  tessor::ui::test::RecordingErrorBox errorBox{QStringLiteral("tessor-pak-editor")};
  const std::string root = folder.toStdString();
  tessor::ui::MainWindow form{{&dialogs, &errorBox, tessor::ProgramPolicy(root + "/data/"),
                               tessor::RandomGenerator::FixedSeed(7), ""}};
  tessor::BuildResources resources;
  resources.inlineItemBytes = 0;
  const std::thread::id windowThread = std::this_thread::get_id();
  resources.clock = [windowThread] { return HoldingClock(windowThread); };
  form.UseBuildResources(resources);
  form.Files().AddPaths({root + "/source"});
  dialogs.m_packages = {root + "/new.tedf"};
  form.show();
  form.CreatePackage();
  // Registered after the build's own exit handler, so it runs first and lets the item's thread
  // go once exit() has begun.
  std::atexit([] {
    const std::lock_guard lock(g_mutex);
    g_exited = true;
    g_exiting.notify_all();
  });
  return app.exec();
}

}  // namespace

class DisplayLossTest : public QObject {
  Q_OBJECT

 private slots:
  void buildLeavesNothingBehind() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
      QSKIP("Xvfb is not installed");
    }
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("data"));
    {
      QFile source(folder.filePath(QStringLiteral("source")));
      QVERIFY(source.open(QIODevice::WriteOnly));
      source.write(QByteArray(5000, 's'));
    }
    const QStringList before = Names(folder.path());

    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted(10000));
    QVERIFY(server.waitForReadyRead(20000));
    const QString display = QString::fromLatin1(server.readLine().trimmed());
    QVERIFY(!display.isEmpty());

    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QString::fromLatin1(kChildFolder), folder.path());
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::SeparateChannels);
    editor.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(editor.waitForStarted(10000));
    while (!editor.canReadLine()) {
      QVERIFY2(editor.waitForReadyRead(30000), editor.readAllStandardError().constData());
    }
    QCOMPARE(editor.readLine(), QByteArray("item in progress\n"));

    server.kill();
    QVERIFY(server.waitForFinished(10000));
    QVERIFY(editor.waitForFinished(30000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);  // no crash
    QCOMPARE(editor.exitCode(), 1);
    QCOMPARE(Names(folder.path()), before);
  }

 private:
  static QStringList Names(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
};

int main(int argc, char** argv) {
  const QString childFolder = qEnvironmentVariable(kChildFolder);
  if (!childFolder.isEmpty()) {
    return RunChild(argc, argv, childFolder);
  }
  QCoreApplication app(argc, argv);
  DisplayLossTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "DisplayLossTest.moc"
