// A project with relative entries, opened by a file manager (which starts the editor in "/"),
// builds what tessor-pak builds from it: its relative entries name files below the project's
// own folder in both front ends, whatever the working folder.
#include <QCheckBox>
#include <QDir>
#include <QTest>
#include <sstream>
#include <string>
#include <vector>

#include "cli/BuildCommand.h"
#include "tests/support/PackageTestReader.h"
#include "tests/ui/WindowFixture.h"

using tessor::ui::test::WindowFixture;
using Paths = std::vector<std::string>;

namespace {

// The entries as the project writes them: below its folder, a level up, absolute, and one
// missing, which both reports name as written.
Paths Entries(const WindowFixture& window) {
  return {"assets/a.txt", "b.bin", "../outside.bin", "assets/missing.png", window.Path("abs.bin")};
}

QByteArray ProjectText(const Paths& entries) {
  QByteArray text;
  for (const std::string& entry : entries) {
    text += QByteArray::fromStdString(entry) + "\r\n";
  }
  return text;
}

// The working folder for the life of one test, as a file manager leaves it.
class WorkingFolder {
 public:
  explicit WorkingFolder(const QString& folder) : m_before(QDir::currentPath()) {
    QDir::setCurrent(folder);
  }
  ~WorkingFolder() { QDir::setCurrent(m_before); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  QString m_before;
};

struct CliRun {
  int status = -1;
  std::string out;
};

// tessor-pak build PROJECT -o PACKAGE with the window's seed and password, in-process.
CliRun BuildWithTheCommandLine(const WindowFixture& window, const std::string& project,
                               const std::string& package) {
  std::istringstream in("pass\n");
  std::ostringstream out;
  std::ostringstream err;
  CliRun run;
  run.status = tessor::cli::BuildCommand(in, window.policy, {}, [] {
                 return 0;
               }).Execute({project, "-o", package, "--seed", "7", "--password-stdin"}, out, err);
  run.out = out.str();
  return run;
}

QStringList Lines(const std::string& text) {
  QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) {
    lines.removeLast();
  }
  return lines;
}

}  // namespace

class RelativeProjectTest : public QObject {
  Q_OBJECT

 private slots:
  void sameBytesAsTheCommandLine_data() {
    QTest::addColumn<bool>("projectNamedRelatively");
    QTest::newRow("project named by its full path") << false;
    QTest::newRow("project named from the working folder") << true;
  }
  void sameBytesAsTheCommandLine() {
    QFETCH(bool, projectNamedRelatively);
    WindowFixture window;
    QVERIFY(QDir(window.temp.path()).mkpath(QStringLiteral("proj/assets")));
    QVERIFY(QDir(window.temp.path()).mkpath(QStringLiteral("elsewhere/assets")));
    window.Write("proj/assets/a.txt", "alpha");
    window.Write("proj/b.bin", QByteArray(5000, 'b'));
    window.Write("outside.bin", "outside");
    window.Write("abs.bin", "absolute");
    // Files of the same names below the working folder must not be taken instead.
    window.Write("elsewhere/assets/a.txt", "wrong one");
    window.Write("elsewhere/b.bin", "wrong one");
    const Paths entries = Entries(window);
    window.Write("proj/game.tpk", ProjectText(entries));
    const std::string project = window.Path("proj/game.tpk");
    const WorkingFolder working(QString::fromStdString(window.Path("elsewhere")));

    // Opened as the editor's argument, as a file manager opens it.
    const std::string named = projectNamedRelatively ? "../proj/game.tpk" : project;
    window.form.LoadProjectFile(named);
    QVERIFY(window.errorBox.m_texts.isEmpty());
    QCOMPARE(window.form.Files().Paths(), entries);  // shown as written
    window.Find<QCheckBox>("use_autosave")->setChecked(true);
    window.dialogs.m_packages = {window.Path("window.tedf")};
    window.Click("pak_create");
    window.FinishBuilds();

    const CliRun cli = BuildWithTheCommandLine(window, named, window.Path("cli.tedf"));
    QCOMPARE(cli.status, 1);  // one missing file
    QCOMPARE(window.ReportLines(), Lines(cli.out));
    QCOMPARE(window.ReportLines(), (QStringList{QStringLiteral("assets/missing.png"),
                                                QStringLiteral("#> errors: 1 | warnings: 0")}));
    const QByteArray built = window.Read(window.Path("window.tedf"));
    QCOMPARE(built, window.Read(window.Path("cli.tedf")));

    // The copy kept in the data folder names the same files from there.
    const std::string folder = window.Path("proj");
    QCOMPARE(window.Read(window.dataFolder + "window.tpk"),
             ProjectText({folder + "/assets/a.txt", folder + "/b.bin", folder + "/../outside.bin",
                          folder + "/assets/missing.png", window.Path("abs.bin")}));
    // " save project" writes the entries back as they were.
    window.Click("pak_save");
    QCOMPARE(window.Read(project), ProjectText(entries));

    // Undoing " clear all" brings back the project, and with it where its entries are.
    window.Click("pak_delprj");
    window.form.UndoListEdit();
    QCOMPARE(window.form.Files().Paths(), entries);
    window.dialogs.m_packages = {window.Path("again.tedf")};
    window.Click("pak_create");
    window.FinishBuilds();
    QCOMPARE(window.Read(window.Path("again.tedf")), built);
  }

  // A project loaded while a build runs replaces the entries the build has still to reach;
  // they are found below the new project's folder.
  void aProjectLoadedDuringABuildIsFoundInItsFolder() {
    WindowFixture window;
    QVERIFY(QDir(window.temp.path()).mkpath(QStringLiteral("one")));
    QVERIFY(QDir(window.temp.path()).mkpath(QStringLiteral("two")));
    for (const char* name : {"one/x", "one/y", "two/x", "two/y"}) {
      window.Write(name, QByteArray(name));
    }
    window.Write("one/p.tpk", "x\r\ny\r\n");
    window.Write("two/p.tpk", "x\r\ny\r\n");
    const WorkingFolder working(QStringLiteral("/"));
    window.form.LoadProjectFile(window.Path("one/p.tpk"));
    window.dialogs.m_packages = {window.Path("out.tedf")};
    window.dialogs.m_projectsToOpen = {window.Path("two/p.tpk")};
    window.dialogs.m_afterPackageChosen = [&window] {
      QTimer::singleShot(0, [&window] { window.Click("pak_project"); });
    };
    window.Click("pak_create");
    window.FinishBuilds();
    QCOMPARE(window.ReportLines(), QStringList{QStringLiteral("#> errors: 0 | warnings: 0")});
    const tessor::testing::TestPackage package =
        tessor::testing::ReadTestPackage(window.Read(window.Path("out.tedf")).toStdString());
    // The first record from the first project, the second from the one loaded after it.
    QCOMPARE(package.records.size(), std::size_t{2});
    QCOMPARE(package.records[0].content, std::string("one/x"));
    QCOMPARE(package.records[1].content, std::string("two/y"));
    QCOMPARE(window.form.CurrentProjectPath(), window.Path("two/p.tpk"));
  }
};

QTEST_MAIN(RelativeProjectTest)
#include "RelativeProjectTest.moc"
