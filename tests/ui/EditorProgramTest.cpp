// The real tessor-pak-editor, started as a desktop or a shell would start it: what it does with
// its arguments and without a display, before any window could be shown.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

struct Run {
  int status = -1;
  bool crashed = false;
  QByteArray out;
  QByteArray err;
};

// Runs the editor with only the display variables given here (the others are removed), so the
// machine's own display cannot decide a row.
Run RunEditor(const QStringList& args, const QStringList& displayVariables) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(QString::fromLatin1(name));
  }
  for (const QString& variable : displayVariables) {
    environment.insert(variable.section(QLatin1Char('='), 0, 0),
                       variable.section(QLatin1Char('='), 1));
  }
  QProcess editor;
  editor.setProcessEnvironment(environment);
  editor.start(QStringLiteral(TESSOR_EDITOR_PATH), args);
  Run run;
  if (!editor.waitForStarted(5000) || !editor.waitForFinished(20000)) {
    editor.kill();
    editor.waitForFinished();
    return run;
  }
  run.crashed = editor.exitStatus() == QProcess::CrashExit;
  run.status = editor.exitCode();
  run.out = editor.readAllStandardOutput();
  run.err = editor.readAllStandardError();
  return run;
}

// A package of one record holding "hello", as a build writes it: signature, option flags,
// digest, filler, item count, then the record's sizes and zlib stream.
QByteArray SmallPackage() {
  QByteArray bytes(1, '\x50');
  bytes += QByteArray(1, '\0');          // password flag: on
  bytes += QByteArray(16, '\x11');       // digest
  bytes += QByteArray(1, '\x05');        // cryptography flag: off
  bytes += QByteArray(4, '\x07');        // fixed filler
  bytes += QByteArray(1, '\x40');        // filler length 64
  bytes += QByteArray(64, '\x07');       // variable filler
  bytes += QByteArray("\x01\0\0\0", 4);  // one item
  const QByteArray stream = qCompress(QByteArray("hello")).mid(4);
  bytes += QByteArray("\x05\0\0\0", 4);
  const auto packed = static_cast<char>(stream.size());
  bytes += QByteArray(1, packed) + QByteArray(3, '\0') + stream;
  return bytes;
}

bool IsOneLine(const QByteArray& text) {
  return text.endsWith('\n') && text.count('\n') == 1;
}

}  // namespace

class EditorProgramTest : public QObject {
  Q_OBJECT

 private slots:
  // Answered from the arguments alone: no display is needed, none is opened.
  void answersWithoutADisplay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("outStart");
    QTest::addColumn<QByteArray>("err");
    const QByteArray tryHelp = " (try 'tessor-pak-editor --help')\n";
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                          << QByteArray("Usage: tessor-pak-editor [PROJECT | PACKAGE]\n")
                          << QByteArray();
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                             << QByteArray("tessor-pak-editor 0.") << QByteArray();
    QTest::newRow("Qt's -reverse") << QStringList{QStringLiteral("-reverse")} << 2 << QByteArray()
                                   << "tessor-pak-editor: unknown option '-reverse'" + tryHelp;
    QTest::newRow("Qt's -platform")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                       QStringLiteral("a.tpk")}
        << 2 << QByteArray() << "tessor-pak-editor: unknown option '-platform'" + tryHelp;
    QTest::newRow("two projects") << QStringList{QStringLiteral("a.tpk"), QStringLiteral("b.tpk")}
                                  << 2 << QByteArray()
                                  << "tessor-pak-editor: one project at a time, not 2" + tryHelp;
  }
  void answersWithoutADisplay() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, outStart);
    QFETCH(QByteArray, err);
    const Run run = RunEditor(args, {});
    QVERIFY(!run.crashed);
    QCOMPARE(run.status, status);
    QVERIFY2(run.out.startsWith(outStart), run.out.constData());
    QCOMPARE(run.out.isEmpty(), outStart.isEmpty());
    QCOMPARE(run.err, err);
  }

  // No display, or one that cannot be opened: one line on standard error and status 1, never
  // Qt's abort with its advice on plugins. Where Qt found the fault, the line passes on what Qt
  // said about it, in Qt's words.
  void saysInOneLineThatThereIsNoDisplay_data() {
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("naming");
    QTest::newRow("none named") << QStringList{}
                                << QByteArray(
                                       "tessor-pak-editor: no display to open the window "
                                       "on (DISPLAY and WAYLAND_DISPLAY are unset)\n")
                                << QByteArray("DISPLAY");
    // Display numbers this high are never served here; nothing listens there.
    QTest::newRow("X server not answering")
        << QStringList{QStringLiteral("DISPLAY=:4711"), QStringLiteral("QT_QPA_PLATFORM=xcb")}
        << QByteArray("tessor-pak-editor: cannot open the window: ") << QByteArray(":4711");
    QTest::newRow("platform not there")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=no-such-platform")}
        << QByteArray("tessor-pak-editor: cannot open the window: ")
        << QByteArray("no-such-platform");
  }
  void saysInOneLineThatThereIsNoDisplay() {
    QFETCH(QStringList, variables);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, naming);
    const Run run = RunEditor({QStringLiteral("game.tpk")}, variables);
    QVERIFY(!run.crashed);
    QCOMPARE(run.status, 1);
    QVERIFY2(IsOneLine(run.err), run.err.constData());
    QVERIFY2(run.err.startsWith(start), run.err.constData());
    QVERIFY2(run.err.contains(naming), run.err.constData());
    QCOMPARE(run.out, QByteArray());
  }

  // A package on the command line, by its extension or by its bytes alone, opens a package view
  // titled by its path beside the window; the program still closes cleanly on SIGTERM while the
  // view is open. The title is looked for through the window system, on the xcb run with
  // xdotool; elsewhere only the start and the clean close are checked.
  void opensAPackageGivenOnTheCommandLine_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("by extension") << QStringLiteral("game.tedf");
    QTest::newRow("by its bytes") << QStringLiteral("game-without-extension");
  }
  void opensAPackageGivenOnTheCommandLine() {
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(SmallPackage()), SmallPackage().size());
    file.close();
    QProcess editor;
    editor.start(QStringLiteral(TESSOR_EDITOR_PATH), {path});
    QVERIFY(editor.waitForStarted(5000));
    const bool onXcb = qEnvironmentVariable("QT_QPA_PLATFORM") == QStringLiteral("xcb");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (onXcb && !xdotool.isEmpty()) {
      QProcess search;
      search.start(xdotool, {QStringLiteral("search"), QStringLiteral("--sync"),
                             QStringLiteral("--name"), name + QStringLiteral(" - package view")});
      QVERIFY(search.waitForFinished(20000));
      QCOMPARE(search.exitCode(), 0);
    } else {
      QVERIFY(!editor.waitForFinished(1500));
    }
    ::kill(static_cast<pid_t>(editor.processId()), SIGTERM);
    QVERIFY(editor.waitForFinished(20000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
  }
};

QTEST_GUILESS_MAIN(EditorProgramTest)
#include "EditorProgramTest.moc"
