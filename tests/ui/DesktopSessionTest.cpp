// A user's first minutes with the real file dialogs, driven through the window system as a
// keyboard and a pointer would: typed paths confirmed with Enter while the name completion
// shows, a build, a save and a load, and a fold click after each dialog, which must not be lost
// to anything a dialog left behind.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tests/ui/RecordingErrorBox.h"
#include "ui/MainWindow.h"
#include "ui/packaging/BuildRunner.h"

using tessor::ui::MainWindow;

namespace {

void TypeInto(QWindow* window, const QString& text) {
  for (const QChar character : text) {
    QTest::keyClick(window, character.toLatin1());
  }
}

// Answers the next file dialog by typing the full path into its name box and pressing Enter,
// as a user does; notes whether the name completion was showing when Enter was pressed.
void TypeIntoNextDialog(const QString& path, bool* completionShown) {
  QTimer::singleShot(0, [path, completionShown] {
    QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    edit->setFocus();
    edit->selectAll();
    QTRY_VERIFY(edit->hasFocus());
    QWindow* window = dialog->windowHandle();
    // Up to the last character, so that the completion has something to offer.
    TypeInto(window, path.chopped(1));
    QCompleter* completer = edit->completer();
    if (completer != nullptr) {
      static_cast<void>(
          QTest::qWaitFor([completer] { return completer->popup()->isVisible(); }, 2000));
      *completionShown = *completionShown || completer->popup()->isVisible();
    }
    TypeInto(window, path.right(1));
    QTest::keyClick(window, Qt::Key_Return);
    // Some styles close the completion with the first Enter and need a second one.
    if (dialog->isVisible()) {
      QTest::keyClick(window, Qt::Key_Return);
    }
  });
}

// Types path into the next file dialog's name box with key events, notes whether its accept
// button is enabled then, and presses it when it is (cancels otherwise).
void TypeFullPathAndAccept(const QString& path, bool focused, bool* acceptEnabled) {
  QTimer::singleShot(0, [path, focused, acceptEnabled] {
    QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    edit->selectAll();
    // Keys also reach a name box without the focus: a dialog opened right after another may
    // not be active yet, and scripts send keys to a window.
    if (focused) {
      edit->setFocus();
      QTRY_VERIFY(edit->hasFocus());
    } else {
      edit->clearFocus();
      QVERIFY(!edit->hasFocus());
    }
    QTest::keyClicks(edit, path);
    // Whatever the dialog does with the text in the background has happened.
    QTest::qWait(200);
    QCOMPARE(edit->text(), path);
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* accept =
        buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                        : QDialogButtonBox::Open);
    *acceptEnabled = accept->isEnabled();
    if (*acceptEnabled) {
      QTest::mouseClick(accept, Qt::LeftButton);
    }
    // Qt may go into a folder instead of accepting; the test then fails instead of waiting.
    if (dialog->isVisible()) {
      dialog->reject();
    }
  });
}

}  // namespace

class DesktopSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void typedPathsBuildSaveLoadAndFolds() {
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("data")));
    auto write = [&](const char* name, const QByteArray& bytes) {
      QFile file(temp.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    };
    write("alpha.bin", "alpha");
    write("alps.bin", "alps");
    write("alpine.bin", "alpine");
    tessor::ui::test::RecordingErrorBox errorBox;
    MainWindow form({nullptr, &errorBox,
                     tessor::ProgramPolicy((temp.path() + QStringLiteral("/data/")).toStdString()),
                     tessor::RandomGenerator::FixedSeed(3), std::string()});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWindow* window = form.windowHandle();
    auto click = [&](const char* name) {
      auto* control = form.findChild<QWidget*>(QString::fromLatin1(name));
      QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                        control->mapTo(&form, control->rect().center()));
    };
    auto* options = form.findChild<QWidget*>(QStringLiteral("pan_pakopt"));
    // A fold click folds the section, a second one unfolds it: neither may be swallowed.
    auto foldTwice = [&] {
      click("Tessor11");
      QCOMPARE(options->height(), 21);
      click("Tessor11");
      QCOMPARE(options->height(), 182);
    };
    bool completionShown = false;
    const auto path = [&](const char* name) { return temp.filePath(QString::fromLatin1(name)); };

    TypeIntoNextDialog(path("alpha.bin"), &completionShown);
    click("pak_add");
    QCOMPARE(form.Files().Paths(), std::vector<std::string>{path("alpha.bin").toStdString()});
    foldTwice();

    TypeIntoNextDialog(path("alps.bin"), &completionShown);
    click("pak_add");
    QCOMPARE(form.Files().Count(), 2);
    QCOMPARE(form.Files().PathAt(1), path("alps.bin").toStdString());
    foldTwice();

    TypeIntoNextDialog(path("alpaca.tedf"), &completionShown);
    click("pak_create");
    while (form.Builds().Running()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCOMPARE(form.Report().Lines(), std::vector<std::string>{"#> errors: 0 | warnings: 0"});
    QVERIFY(QFile::exists(path("alpaca.tedf")));
    foldTwice();

    TypeIntoNextDialog(path("alpaca.tpk"), &completionShown);
    click("pak_save");
    QVERIFY(QFile::exists(path("alpaca.tpk")));
    foldTwice();

    click("pak_delprj");
    QCOMPARE(form.Files().Count(), 0);
    TypeIntoNextDialog(path("alpaca.tpk"), &completionShown);
    click("pak_project");
    QCOMPARE(form.Files().Count(), 2);
    QCOMPARE(form.CurrentProjectPath(), path("alpaca.tpk").toStdString());
    foldTwice();

    QVERIFY(errorBox.m_texts.isEmpty());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // The session means something only if the completion was up when Enter was pressed.
    QVERIFY(completionShown);
  }

  // Right after " load project", the full path of an existing package typed into " create
  // pak"'s dialog is taken as typed, as a person or a script answers a dialog.
  void typedFullPathOfAnExistingPackageAfterALoad_data() {
    QTest::addColumn<bool>("focused");
    QTest::newRow("name box with the focus") << true;
    QTest::newRow("name box without the focus") << false;
  }
  void typedFullPathOfAnExistingPackageAfterALoad() {
    QFETCH(bool, focused);
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("data")));
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("out")));
    const auto path = [&](const char* name) { return temp.filePath(QString::fromLatin1(name)); };
    auto write = [&](const char* name, const QByteArray& bytes) {
      QFile file(path(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    };
    write("a.bin", "alpha");
    write("game.tpk", path("a.bin").toUtf8() + "\r\n");
    write("out/game.tedf", "previous package");
    tessor::ui::test::RecordingErrorBox errorBox;
    MainWindow form({nullptr, &errorBox,
                     tessor::ProgramPolicy((temp.path() + QStringLiteral("/data/")).toStdString()),
                     tessor::RandomGenerator::FixedSeed(3), std::string()});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    bool openEnabled = false;
    TypeFullPathAndAccept(path("game.tpk"), focused, &openEnabled);
    form.LoadProject();
    QVERIFY(openEnabled);
    QCOMPARE(form.CurrentProjectPath(), path("game.tpk").toStdString());

    bool saveEnabled = false;
    TypeFullPathAndAccept(path("out/game.tedf"), focused, &saveEnabled);
    form.CreatePackage();
    while (form.Builds().Running()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QVERIFY(saveEnabled);
    QCOMPARE(form.Report().Lines(), std::vector<std::string>{"#> errors: 0 | warnings: 0"});
    QFile package(path("out/game.tedf"));
    QVERIFY(package.open(QIODevice::ReadOnly));
    QVERIFY(package.readAll() != "previous package");
    QVERIFY(errorBox.m_texts.isEmpty());
  }
};

QTEST_MAIN(DesktopSessionTest)
#include "DesktopSessionTest.moc"
