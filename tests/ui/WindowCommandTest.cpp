// Each command label runs its operation through the window's dialogs, and errors of commands
// outside a build reach the error box.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "tests/ui/WindowFixture.h"
#include "ui/widgets/PasswordBox.h"
#include "ui/widgets/PictureControl.h"

using tessor::ui::CommandLabel;
using tessor::ui::test::WindowFixture;
using Paths = std::vector<std::string>;

namespace {

// Looks the label up and reads its colour afresh on each call, so QTRY_COMPARE can poll it until
// the hover state has changed.
QColor ColourOf(WindowFixture& window, const char* name) {
  return window.Find<CommandLabel>(name)->Color();
}

}  // namespace

// Each test builds a window of its own, queues the answers its dialogs will give, triggers a
// command by click or key, and then reads the list, the log of dialogs asked, the report or the
// error box. The log grows over the life of one window, so later checks in a test include the
// earlier requests.
class WindowCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void addFiles() {
    WindowFixture window;
    // One answer for each of the three clicks below: a list with a repeated path, a cancelled
    // dialog and a path of a file that need not exist.
    window.dialogs.m_filesToAdd = {Paths{"b", "a", "b"}, std::nullopt, Paths{"/x/missing"}};
    window.Click("pak_add");
    // The order chosen in the dialog is kept and the second "b" is not dropped.
    QCOMPARE(window.form.Files().Paths(), (Paths{"b", "a", "b"}));
    window.Click("pak_add");  // cancelled
    QCOMPARE(window.form.Files().Paths(), (Paths{"b", "a", "b"}));
    window.Click("pak_add");
    // New paths go after the old ones, and the empty error box below shows that adding raises no
    // complaint about a missing file.
    QCOMPARE(window.form.Files().Paths(), (Paths{"b", "a", "b", "/x/missing"}));
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  void markCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<bool>>("marksBefore");
    QTest::addColumn<QStringList>("pathsAfter");
    QTest::addColumn<QList<bool>>("marksAfter");
    // Each path equals its original row number, so the paths left after a command tell which rows
    // survived.
    const QStringList five = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                              QStringLiteral("3"), QStringLiteral("4")};
    // Catches a deletion that forgets how rows shift. Once row 0 is gone, index 2 holds "3" and
    // index 3 holds "4", so removing by the old indexes going upwards would lose the wrong
    // entries; "1" and "4" must remain.
    QTest::newRow("delete 0, 2 and 3")
        << QStringLiteral("pak_delete") << QList<bool>{true, false, true, true, false}
        << QStringList{QStringLiteral("1"), QStringLiteral("4")} << QList<bool>{false, false};
    QTest::newRow("delete with none checked")
        << "pak_delete" << QList<bool>(5, false) << five << QList<bool>(5, false);
    QTest::newRow("delete all") << "pak_delete" << QList<bool>(5, true) << QStringList{}
                                << QList<bool>{};
    QTest::newRow("select all") << "pak_select" << QList<bool>{false, true, false, false, false}
                                << five << QList<bool>(5, true);
    QTest::newRow("unselect all") << "pak_unselect" << QList<bool>{true, true, false, true, false}
                                  << five << QList<bool>(5, false);
  }

  void markCommands() {
    QFETCH(QString, command);
    QFETCH(QList<bool>, marksBefore);
    QFETCH(QStringList, pathsAfter);
    QFETCH(QList<bool>, marksAfter);
    WindowFixture window;
    window.form.Files().AddPaths({"0", "1", "2", "3", "4"});
    for (int row = 0; row < marksBefore.size(); ++row) {
      window.form.Files().SetChecked(row, marksBefore[row]);
    }
    window.Click(command.toLatin1().constData());
    QStringList paths;
    QList<bool> marks;
    // Count() is read after the command, so a deletion that leaves too many or too few rows shows
    // up as a list of a different length.
    for (int row = 0; row < window.form.Files().Count(); ++row) {
      paths << QString::fromStdString(window.form.Files().PathAt(row));
      marks << window.form.Files().IsChecked(row);
    }
    QCOMPARE(paths, pathsAfter);
    QCOMPARE(marks, marksAfter);
  }

  void loadSaveAndClearProject() {
    WindowFixture window;
    window.Write("one.tpk", "a\r\nb\r\n");
    const std::string project = window.Path("one.tpk");
    // A checked entry is there beforehand, so that loading must replace the list and not append to
    // it. Row 0 must not pass its mark on to the "a" that takes its place.
    window.form.Files().AddPaths({"old"});
    window.form.Files().SetChecked(0, true);

    window.dialogs.m_projectsToOpen = {project};
    window.Click("pak_project");
    // The open dialog starts in the data folder.
    QCOMPARE(window.dialogs.m_openFolders, (Paths{window.Path("data")}));
    QCOMPARE(window.form.Files().Paths(), (Paths{"a", "b"}));
    QVERIFY(!window.form.Files().IsChecked(0));
    QCOMPARE(window.form.CurrentProjectPath(), project);

    // Saving goes back to the loaded file without asking.
    window.form.Files().AddPaths({"c"});
    window.Click("pak_save");
    // Each entry ends with CR LF, the last one included.
    QCOMPARE(window.Read(project), QByteArray("a\r\nb\r\nc\r\n"));
    // No save answer was queued, and the log still holds just the request made for loading.
    QCOMPARE(window.dialogs.m_asked, (Paths{"open project"}));

    // " clear all" forgets the project, so the next save asks; that save does not adopt it.
    window.Click("pak_delprj");
    QCOMPARE(window.form.Files().Count(), 0);
    QVERIFY(window.form.CurrentProjectPath().empty());
    window.form.Files().AddPaths({"d"});
    // The first save gets a name without an extension, and the file is read back under exactly
    // that name. The second answer cancels.
    window.dialogs.m_projectsToSave = {window.Path("two"), std::nullopt};
    window.Click("pak_save");
    QCOMPARE(window.Read(window.Path("two")), QByteArray("d\r\n"));
    QVERIFY(window.form.CurrentProjectPath().empty());
    window.Click("pak_save");  // asks again; cancelled
    QCOMPARE(window.dialogs.m_asked, (Paths{"open project", "save project", "save project"}));
    QVERIFY(window.errorBox.m_texts.isEmpty());
  }

  void saveEmptyListReports() {
    WindowFixture window;
    // The earlier line must still stand first afterwards: the failed save appends to the report
    // and does not clear it.
    window.form.Report().AppendLine("earlier");
    window.Click("pak_save");
    QCOMPARE(window.ReportLines(),
             (QStringList{QStringLiteral("earlier"),
                          QStringLiteral("ERR: List of files to add to the package - clear..."),
                          QStringLiteral("#> errors: 1 | warnings: 0")}));
    // The empty list is noticed before any dialog opens, so the user is not asked for a file name
    // in vain.
    QVERIFY(window.dialogs.m_asked.empty());
  }

  void missingProjectShowsTheErrorBox() {
    WindowFixture window;
    // This entry has to survive, because a load that fails must leave both the list and the
    // current project path as they were.
    window.form.Files().AddPaths({"kept"});
    const std::string missing = window.Path("nowhere.tpk");
    window.dialogs.m_projectsToOpen = {missing};
    window.Click("pak_project");
    QCOMPARE(window.errorBox.m_captions, QStringList{QStringLiteral("tessor-pak-editor")});
    QCOMPARE(window.errorBox.m_texts,
             QStringList{QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                             .arg(QString::fromStdString(missing))});
    QCOMPARE(window.form.Files().Paths(), Paths{"kept"});
    QVERIFY(window.form.CurrentProjectPath().empty());
  }

  // Without a box of the test's own, the window shows a real one, captioned with the program
  // file's name cut at its first dot, every letter after the first in lower case.
  void realErrorBoxOfTheWindow() {
    // Declared before the window, which holds a pointer to it. Locals are destroyed in reverse
    // order, so the dialogs outlive the form.
    tessor::ui::test::ScriptedFileDialogs dialogs;
    QTemporaryDir temp;
    const std::string missing = (temp.path() + QStringLiteral("/gone.tpk")).toStdString();
    dialogs.m_projectsToOpen = {missing};
    tessor::ui::MainWindow form(
        {&dialogs, nullptr,
         tessor::ProgramPolicy((temp.path() + QStringLiteral("/data/")).toStdString()),
         tessor::RandomGenerator::ClockSeed, std::string()});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString caption;
    QString text;
    // The click below does not return while the modal box is open, so the code that reads and
    // dismisses the box must be scheduled first. It runs from the event loop and waits until the
    // box is the active modal widget.
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr);
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The texts are copied out before OK is pressed, and the checks run after the click has
      // returned.
      caption = box->windowTitle();
      text = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("pak_project")), Qt::LeftButton);
    // The expected caption comes from the name of this test's own program, so renaming the test
    // program changes it.
    QCOMPARE(caption, QStringLiteral("Windowcommandtest"));
    QCOMPARE(text, QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                       .arg(QString::fromStdString(missing)));
  }

  void saveIntoMissingFolderShowsTheErrorBox() {
    WindowFixture window;
    window.form.Files().AddPaths({"a"});
    const std::string target = window.Path("no/such/folder.tpk");
    window.dialogs.m_projectsToSave = {target};
    window.Click("pak_save");
    QCOMPARE(window.errorBox.m_texts.size(), 1);
    // Only the start and the closing full stop are fixed; the reason between them is left open.
    QVERIFY(window.errorBox.m_texts[0].startsWith(
        QStringLiteral("Cannot create file \"%1\". ").arg(QString::fromStdString(target))));
    QVERIFY(window.errorBox.m_texts[0].endsWith(QLatin1Char('.')));
  }

  void shortcutsRunTheLabelsHandlers_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("asked");
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << "pak_project"
                            << "open project";
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << "pak_save"
                            << "save project";
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "pak_create"
                            << "package";
  }

  void shortcutsRunTheLabelsHandlers() {
    QFETCH(int, key);
    QFETCH(QString, label);
    QFETCH(QString, asked);
    WindowFixture window;
    // The list needs an entry, since saving an empty one writes to the report and never asks for a
    // file.
    window.form.Files().AddPaths({"a"});
    // Qt delivers window shortcuts only in the active window, so the key must not be sent before
    // activation has taken effect.
    window.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    QTest::keyClick(&window.form, Qt::Key(key), Qt::ControlModifier);
    // The dialog that was asked for identifies the handler that ran. Exactly one request may be
    // logged, so a key that fires twice fails as well.
    QCOMPARE(window.dialogs.m_asked, Paths{asked.toStdString()});
    // The tool tip is compared with the platform's own spelling of the keys, which differs between
    // systems.
    const QString tip = window.Find(label.toLatin1().constData())->toolTip();
    QVERIFY2(
        tip.contains(
            QKeySequence(Qt::ControlModifier | Qt::Key(key)).toString(QKeySequence::NativeText)),
        qPrintable(tip));
  }

  // The list commands have keys of their own too, named in their tool tips. In the password box
  // the editing keys edit the password instead.
  void listCommandKeys_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Paths>("listAfter");
    QTest::addColumn<QList<bool>>("marksAfter");
    QTest::addColumn<Paths>("asked");
    // True for keys that a text field uses itself; those rows are tried in the password box first.
    QTest::addColumn<bool>("editsPassword");
    // No files are queued for the dialog, so the list and its mark stay as they were and only the
    // request proves that the command ran.
    QTest::newRow("Insert: add file")
        << QKeySequence(Qt::Key_Insert) << "pak_add" << Paths{"a", "b", "c"}
        << QList<bool>{true, false, false} << Paths{"add files"} << false;
    QTest::newRow("Delete: delete file")
        << QKeySequence(Qt::Key_Delete) << "pak_delete" << Paths{"b", "c"}
        << QList<bool>{false, false} << Paths{} << true;
    QTest::newRow("Ctrl+A: select all")
        << QKeySequence(Qt::CTRL | Qt::Key_A) << "pak_select" << Paths{"a", "b", "c"}
        << QList<bool>{true, true, true} << Paths{} << true;
    QTest::newRow("Ctrl+Shift+A: unselect all")
        << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A) << "pak_unselect" << Paths{"a", "b", "c"}
        << QList<bool>{false, false, false} << Paths{} << false;
    QTest::newRow("Ctrl+N: clear all") << QKeySequence(Qt::CTRL | Qt::Key_N) << "pak_delprj"
                                       << Paths{} << QList<bool>{} << Paths{} << false;
  }

  void listCommandKeys() {
    QFETCH(QKeySequence, keys);
    QFETCH(QString, label);
    QFETCH(Paths, listAfter);
    QFETCH(QList<bool>, marksAfter);
    QFETCH(Paths, asked);
    QFETCH(bool, editsPassword);
    WindowFixture window;
    window.form.Files().AddPaths({"a", "b", "c"});
    // With only the first of three rows checked, each list command leaves a visible trace:
    // deleting drops "a", selecting adds two marks, unselecting removes one and clearing empties
    // the list.
    window.form.Files().SetChecked(0, true);
    window.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.form));

    if (editsPassword) {
      auto* password = window.Find<tessor::ui::PasswordBox>("use_maskpasw");
      password->setFocus();
      password->setCursorPosition(0);
      QTest::keySequence(password, keys);
      // Had the command run from here, Delete would have removed "a" and Ctrl+A would have checked
      // row 1. Both marks are looked at because row 0 is checked in either case.
      QCOMPARE(window.form.Files().Paths(), (Paths{"a", "b", "c"}));
      QCOMPARE(window.form.Files().IsChecked(0), true);
      QCOMPARE(window.form.Files().IsChecked(1), false);
    }

    // Focus moves to the list, where the same keys must now act on the entries.
    window.Find("CheckListBox1")->setFocus();
    QTest::keySequence(window.Find("CheckListBox1"), keys);
    QCOMPARE(window.form.Files().Paths(), listAfter);
    QList<bool> marks;
    for (int row = 0; row < window.form.Files().Count(); ++row) {
      marks << window.form.Files().IsChecked(row);
    }
    QCOMPARE(marks, marksAfter);
    QCOMPARE(window.dialogs.m_asked, asked);
    const QString tip = window.Find(label.toLatin1().constData())->toolTip();
    QVERIFY2(tip.contains(keys.toString(QKeySequence::NativeText)), qPrintable(tip));
  }

  void commandLabelsLightUnderThePointer() {
    WindowFixture window;
    const QColor rest(0xEE, 0xEE, 0xEE);
    const QColor hover(Qt::white);
    auto* add = window.Find("pak_add");
    auto* remove = window.Find("pak_delete");
    QTest::mouseMove(add, add->rect().center());
    // Polled, since the hover change may arrive only after events have been processed.
    QTRY_COMPARE(ColourOf(window, "pak_add"), hover);
    QTest::mouseMove(remove, remove->rect().center());
    QTRY_COMPARE(ColourOf(window, "pak_delete"), hover);
    // No polling is needed here: Qt tells the old widget that the pointer has left before it tells
    // the new one that it has entered.
    QCOMPARE(ColourOf(window, "pak_add"), rest);
    // Clicking does not change the hover state.
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(ColourOf(window, "pak_delete"), hover);
    // A spot away from both labels, so that the last lit label is left without another one being
    // entered.
    QTest::mouseMove(window.Find("Panel3"), {50, 50});
    QTRY_COMPARE(ColourOf(window, "pak_delete"), rest);
  }

  void packagesLabelTurnsOpaqueUnderThePointer() {
    WindowFixture window;
    auto* label = window.Find<QLabel>("lb_pak");
    QVERIFY(!label->autoFillBackground());
    QTest::mouseMove(label, {2, 2});
    QTRY_VERIFY(label->autoFillBackground());
    // Read the banner as shown, at a corner of the label that its caption leaves free.
    QWidget* banner = window.Find("Panel5");
    // pos() is relative to the label's parent, so this point fits the picture grabbed from Panel5
    // as long as the label is its direct child.
    const QPoint corner = label->pos() + QPoint(1, 1);
    // The flag alone does not show what is painted, so the pixel is checked too: the opaque label
    // covers the banner with black.
    QCOMPARE(banner->grab().toImage().pixelColor(corner), QColor(Qt::black));
    QTest::mouseMove(window.Find("Panel3"), {50, 50});
    QTRY_VERIFY(!label->autoFillBackground());
    const QImage bannerPicture =
        window.Find<tessor::ui::PictureControl>("Tessor1")->Picture().toImage();
    // Once the label is transparent again, the same pixel must equal the one in the banner
    // picture. This relies on the picture being drawn unscaled from the panel's top left corner.
    QCOMPARE(banner->grab().toImage().pixelColor(corner), bannerPicture.pixelColor(corner));
  }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(WindowCommandTest)
#include "WindowCommandTest.moc"
