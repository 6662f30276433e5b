// The window's entry point for a project named on the command line: the same load as " load
// project" with a chosen file, the error box on failure.
#include <QAbstractItemModelTester>
#include <QTest>
#include <memory>

#include "tests/ui/WindowFixture.h"
#include "ui/list/FileListView.h"

using tessor::ui::test::WindowFixture;

class LoadProjectFileTest : public QObject {
  Q_OBJECT

 private slots:
  void loadsAsLoadProjectDoes_data() {
    QTest::addColumn<QStringList>("before");
    QTest::newRow("empty list") << QStringList{};
    QTest::newRow("list with checked entries")
        << QStringList{QStringLiteral("old 1"), QStringLiteral("old 2")};
  }
  void loadsAsLoadProjectDoes() {
    QFETCH(QStringList, before);
    WindowFixture window;
    auto* view = window.Find<tessor::ui::FileListView>("CheckListBox1");
    QAbstractItemModelTester tester(view->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString& path : before) {
      window.form.Files().AddPaths({path.toStdString()});
    }
    if (!before.isEmpty()) {
      window.form.Files().SetChecked(0, true);
    }
    window.Write("game.tpk", "/src/a.png\r\n/src/b c.wav\r\n/src/a.png\r\n");

    window.form.LoadProjectFile(window.Path("game.tpk"));

    QVERIFY(window.errorBox.m_texts.isEmpty());
    QCOMPARE(window.form.Files().Paths(),
             (std::vector<std::string>{"/src/a.png", "/src/b c.wav", "/src/a.png"}));
    for (std::int32_t i = 0; i < window.form.Files().Count(); ++i) {
      QVERIFY(!window.form.Files().IsChecked(i));
    }
    QCOMPARE(view->model()->rowCount(), 3);
    QCOMPARE(window.form.CurrentProjectPath(), window.Path("game.tpk"));
    // The loaded project is the current one: " save project" writes it back without asking.
    window.form.Files().AddPaths({"/src/d"});
    window.Click("pak_save");
    QCOMPARE(window.Read(window.Path("game.tpk")),
             QByteArray("/src/a.png\r\n/src/b c.wav\r\n/src/a.png\r\n/src/d\r\n"));
  }

  // A project that cannot be read shows the usual box; the window goes on with its list as it
  // was, which at start is empty.
  void failureShowsTheErrorBoxAndKeepsTheList() {
    WindowFixture window;
    const std::string missing = window.Path("gone.tpk");

    window.form.LoadProjectFile(missing);

    QCOMPARE(window.errorBox.m_texts,
             QStringList{QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                             .arg(QString::fromStdString(missing))});
    QCOMPARE(window.form.Files().Count(), 0);
    QVERIFY(window.form.CurrentProjectPath().empty());
  }
};

QTEST_MAIN(LoadProjectFileTest)
#include "LoadProjectFileTest.moc"
