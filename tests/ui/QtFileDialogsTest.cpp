// The window's four Qt file dialogs: their settings, and what they return and remember.
#include <fcntl.h>
#include <unistd.h>
#include <QAbstractItemView>

#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tests/ui/RecordingErrorBox.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/QtFileDialogs.h"

using tessor::ui::QtFileDialogs;

namespace {

// Answers the next file dialog that opens: notes the file it offers, then chooses names (or
// cancels when names is empty).
void AnswerNextDialog(QStringList names, QStringList* offered = nullptr) {
  QTimer::singleShot(0, [names, offered] {
    QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (offered != nullptr) {
      *offered = dialog->selectedFiles();
    }
    if (names.isEmpty()) {
      dialog->reject();
      return;
    }
    if (names.size() == 1) {
      dialog->selectFile(names.first());
    } else {
      QStringList quoted;
      for (const QString& name : names) {
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
      }
      dialog->selectFile(quoted.join(QLatin1Char(' ')));
    }
    static_cast<QDialog*>(dialog)->accept();
  });
}

// Asks through QtFileDialogs for the dialog of that name.
void Ask(QtFileDialogs& dialogs, const QString& name) {
  if (name == QLatin1String("OpenDialog1")) {
    static_cast<void>(dialogs.ChooseFilesToAdd());
  } else if (name == QLatin1String("SaveDialog1")) {
    static_cast<void>(dialogs.ChoosePackagePath());
  } else if (name == QLatin1String("dialog_openprj")) {
    static_cast<void>(dialogs.ChooseProjectToOpen(QDir::tempPath().toStdString()));
  } else {
    static_cast<void>(dialogs.ChooseProjectToSave());
  }
}

QPushButton* OpenButtonOf(QFileDialog* dialog) {
  return dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
      ->button(QDialogButtonBox::Open);
}

// Cancels a dialog still open when an answer ends, also when a check failed part-way, so a
// failing test fails instead of waiting for a user.
struct CancelWhenDone {
  QFileDialog* dialog;
  ~CancelWhenDone() {
    if (dialog != nullptr && dialog->isVisible()) {
      dialog->reject();
    }
  }
};

// How a name reaches the dialog's name box.
enum class Entry { kKeysWithFocus, kKeysWithoutFocus, kPasted };

// Answers the next file dialog: starts it in folder, enters text into its name box, notes
// whether its accept button is enabled and presses it. A dialog still open after the press
// (Qt went into a folder instead) is cancelled.
void EnterAndAccept(const QString& text, Entry entry, const QString& folder, bool* enabled) {
  QTimer::singleShot(0, [=] {
    QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    const CancelWhenDone cancel{dialog};
    dialog->setDirectory(folder);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (entry == Entry::kKeysWithoutFocus) {
      edit->clearFocus();
      QVERIFY(!edit->hasFocus());
    } else {
      edit->setFocus();
      QTRY_VERIFY(edit->hasFocus());
    }
    if (entry == Entry::kPasted) {
      edit->setText(text);
    } else {
      QTest::keyClicks(edit, text);
    }
    // The name completion, where it offers something, would take the click on the button.
    if (QCompleter* completer = edit->completer(); completer != nullptr) {
      completer->popup()->hide();
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* accept =
        buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                        : QDialogButtonBox::Open);
    *enabled = accept->isEnabled();
    if (*enabled) {
      QTest::mouseClick(accept, Qt::LeftButton);
    }
  });
}

// Types ASCII text through the window system, as a keyboard would.
void TypeInto(QWindow* window, const QString& text) {
  for (const QChar character : text) {
    QTest::keyClick(window, character.toLatin1());
  }
}

}  // namespace

class QtFileDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void settings_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("acceptMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("OpenDialog1") << QStringLiteral("OpenDialog1") << int(QFileDialog::AcceptOpen)
                                 << int(QFileDialog::ExistingFiles)
                                 << QStringList{QStringLiteral("All Files (*)")} << QString();
    QTest::newRow("SaveDialog1") << QStringLiteral("SaveDialog1") << int(QFileDialog::AcceptSave)
                                 << int(QFileDialog::AnyFile)
                                 << QStringList{QStringLiteral("tessor data file (*.tedf)")}
                                 << QStringLiteral("tessor");
    QTest::newRow("dialog_openprj")
        << QStringLiteral("dialog_openprj") << int(QFileDialog::AcceptOpen)
        << int(QFileDialog::AnyFile) << QStringList{QStringLiteral("tessor packages file (*.tpk)")}
        << QString();
    QTest::newRow("SaveDialog2") << QStringLiteral("SaveDialog2") << int(QFileDialog::AcceptSave)
                                 << int(QFileDialog::AnyFile)
                                 << QStringList{QStringLiteral("tessor packages file (*.tpk)")}
                                 << QString();
  }

  // Each dialog as its command shows it, and only once a command has asked for it.
  void settings() {
    QFETCH(QString, name);
    QFETCH(int, acceptMode);
    QFETCH(int, fileMode);
    QFETCH(QStringList, filters);
    QFETCH(QString, suffix);
    QWidget window;
    QtFileDialogs dialogs(&window);
    QCOMPARE(window.findChildren<QFileDialog*>(), QList<QFileDialog*>{});
    QPointer<QFileDialog> shown;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
      shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      shown->reject();
    });
    Ask(dialogs, name);
    QVERIFY(shown != nullptr);
    QCOMPARE(window.findChildren<QFileDialog*>(), QList<QFileDialog*>{shown});
    QCOMPARE(shown->objectName(), name);
    QCOMPARE(int(shown->acceptMode()), acceptMode);
    QCOMPARE(int(shown->fileMode()), fileMode);
    QCOMPARE(shown->nameFilters(), filters);
    QCOMPARE(shown->defaultSuffix(), suffix);
    QVERIFY(shown->testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(shown->testOption(QFileDialog::DontResolveSymlinks));
    QVERIFY(!shown->testOption(QFileDialog::ReadOnly));
    // The same dialog again, keeping what it was told the first time.
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
      QCOMPARE(QApplication::activeModalWidget(), shown.data());
      shown->reject();
    });
    Ask(dialogs, name);
    QCOMPARE(window.findChildren<QFileDialog*>().size(), 1);
  }

  // The window, made and shown with its own dialogs, has made none of them yet.
  void windowMakesNoDialogAtStart() {
    QTemporaryDir temp;
    tessor::ui::test::RecordingErrorBox errorBox;
    tessor::ui::MainWindow form(
        {nullptr, &errorBox,
         tessor::ProgramPolicy(temp.filePath(QStringLiteral("data/")).toStdString()),
         tessor::RandomGenerator::FixedSeed(1), std::string()});
    QCOMPARE(form.findChildren<QFileDialog*>(), QList<QFileDialog*>{});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    QCOMPARE(form.findChildren<QFileDialog*>(), QList<QFileDialog*>{});
  }

  // Making the dialogs makes none of them: a Qt file dialog reads its folder as it is made.
  void makingThemMakesNoDialog() {
    QWidget window;
    QtFileDialogs dialogs(&window);
    QCOMPARE(window.findChildren<QFileDialog*>(), QList<QFileDialog*>{});
    QCOMPARE(dialogs.LastPackagePath(), std::string());
    QCOMPARE(window.findChildren<QFileDialog*>(), QList<QFileDialog*>{});
  }

  void packageDialogRemembersItsChoice() {
    QTemporaryDir temp;
    QWidget window;
    QtFileDialogs dialogs(&window);
    const QString first = temp.filePath(QStringLiteral("first.tedf"));
    QVERIFY(dialogs.LastPackagePath().empty());
    AnswerNextDialog({first});
    QCOMPARE(dialogs.ChoosePackagePath(), std::optional(first.toStdString()));
    QCOMPARE(dialogs.LastPackagePath(), first.toStdString());

    QStringList offered;
    AnswerNextDialog({}, &offered);
    QCOMPARE(dialogs.ChoosePackagePath(), std::nullopt);
    QCOMPARE(offered, QStringList{first});
    QCOMPARE(dialogs.LastPackagePath(), first.toStdString());
  }

  // A typed name without a suffix gets the package suffix; the project dialog adds none.
  void suffixes() {
    QTemporaryDir temp;
    QWidget window;
    QtFileDialogs dialogs(&window);
    AnswerNextDialog({temp.filePath(QStringLiteral("bare"))});
    QCOMPARE(dialogs.ChoosePackagePath(),
             std::optional(temp.filePath(QStringLiteral("bare.tessor")).toStdString()));
    AnswerNextDialog({temp.filePath(QStringLiteral("project"))});
    QCOMPARE(dialogs.ChooseProjectToSave(),
             std::optional(temp.filePath(QStringLiteral("project")).toStdString()));
  }

  // The open-project dialog starts in the folder given and returns a missing name as typed.
  void openProjectStartsInTheGivenFolder() {
    QTemporaryDir temp;
    QWidget window;
    QtFileDialogs dialogs(&window);
    const QString missing = temp.filePath(QStringLiteral("missing.tpk"));
    QString shownFolder;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      shownFolder = dialog->directory().absolutePath();
      dialog->selectFile(missing);
      static_cast<QDialog*>(dialog)->accept();
    });
    QCOMPARE(dialogs.ChooseProjectToOpen(temp.path().toStdString()),
             std::optional(missing.toStdString()));
    QCOMPARE(shownFolder, temp.path());
  }

  // The open-project dialog starts in the folder it is given every time; the name chosen last
  // is offered again, but in that folder, not in the folder it came from.
  void openProjectOffersTheLastNameInTheGivenFolder() {
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("data")));
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("elsewhere")));
    const QString data = temp.filePath(QStringLiteral("data"));
    QWidget window;
    QtFileDialogs dialogs(&window);
    AnswerNextDialog({temp.filePath(QStringLiteral("elsewhere/game.tpk"))});
    QVERIFY(dialogs.ChooseProjectToOpen(data.toStdString()).has_value());

    QString shownFolder;
    QString offeredName;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      shownFolder = dialog->directory().absolutePath();
      offeredName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      dialog->reject();
    });
    QCOMPARE(dialogs.ChooseProjectToOpen(data.toStdString()), std::nullopt);
    QCOMPARE(shownFolder, data);
    QCOMPARE(offeredName, QStringLiteral("game.tpk"));
  }

  // A path typed into a dialog and confirmed with Enter while its name completion shows must not
  // leave the completion popup behind, holding the pointer and the keyboard.
  void typedPathLeavesNoPopupBehind() {
    QTemporaryDir temp;
    for (const char* name : {"alpha.bin", "alps.bin"}) {
      QFile file(temp.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QtFileDialogs dialogs(&window);
    bool popupShown = false;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      edit->setFocus();
      QTRY_VERIFY(edit->hasFocus());
      // Typed through the window system, so the popup, once up, receives the keys.
      QWindow* typedInto = dialog->windowHandle();
      TypeInto(typedInto, temp.filePath(QStringLiteral("alp")));
      QTRY_VERIFY(edit->completer() != nullptr && edit->completer()->popup()->isVisible());
      popupShown = true;
      TypeInto(typedInto, QStringLiteral("ha.bin"));
      QTest::keyClick(typedInto, Qt::Key_Return);
      // Some styles close the popup first and need a second Enter for the dialog itself.
      if (dialog->isVisible()) {
        QTest::keyClick(typedInto, Qt::Key_Return);
      }
    });
    const auto chosen = dialogs.ChooseFilesToAdd();
    QVERIFY(popupShown);
    QCOMPARE(chosen, std::optional(std::vector<std::string>{
                         temp.filePath(QStringLiteral("alpha.bin")).toStdString()}));
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      QVERIFY2(!widget->isVisible() || !widget->windowFlags().testFlag(Qt::Popup),
               qPrintable(widget->objectName()));
    }
  }

  // A typed name of a file that does not exist is added like any other (the build reports it
  // missing), alone or among existing ones, typed as a person types it. A full path typed while
  // the name box lacks the keyboard focus (a dialog opened right after another) is taken as
  // typed, not as the folders Qt selects along the way.
  void addFilesTakesTypedMissingNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("missing name") << QStringLiteral("missing.bin") << int(Entry::kKeysWithFocus)
                                  << QStringList{QStringLiteral("missing.bin")};
    QTest::newRow("full path of a missing file in a missing folder")
        << QStringLiteral("<temp>/gone/missing.bin") << int(Entry::kKeysWithFocus)
        << QStringList{QStringLiteral("gone/missing.bin")};
    QTest::newRow("full path typed without the focus")
        << QStringLiteral("<temp>/gone/missing.bin") << int(Entry::kKeysWithoutFocus)
        << QStringList{QStringLiteral("gone/missing.bin")};
    QTest::newRow("full path of an existing file typed without the focus")
        << QStringLiteral("<temp>/a.bin") << int(Entry::kKeysWithoutFocus)
        << QStringList{QStringLiteral("a.bin")};
    // Qt's completion rewrites quoted names as they are typed, so this list is pasted.
    QTest::newRow("existing and missing, pasted")
        << QStringLiteral("\"a.bin\" \"missing.bin\"") << int(Entry::kPasted)
        << QStringList{QStringLiteral("a.bin"), QStringLiteral("missing.bin")};
  }
  void addFilesTakesTypedMissingNames() {
    QFETCH(QString, typed);
    QFETCH(int, entry);
    QFETCH(QStringList, expected);
    QTemporaryDir temp;
    QFile existing(temp.filePath(QStringLiteral("a.bin")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    QWidget window;
    QtFileDialogs dialogs(&window);
    bool enabled = false;
    EnterAndAccept(QString(typed).replace(QStringLiteral("<temp>"), temp.path()),
                   static_cast<Entry>(entry), temp.path(), &enabled);
    const auto chosen = dialogs.ChooseFilesToAdd();
    QVERIFY(enabled);
    std::vector<std::string> paths;
    for (const QString& name : expected) {
      paths.push_back(temp.filePath(name).toStdString());
    }
    QCOMPARE(chosen, std::optional(paths));
  }

  // The full path of an existing package typed into the package dialog is the package's path,
  // also when the name box lacks the focus, as right after " load project".
  void packageDialogTakesATypedFullPath_data() {
    QTest::addColumn<int>("entry");
    QTest::newRow("with the focus") << int(Entry::kKeysWithFocus);
    QTest::newRow("without the focus") << int(Entry::kKeysWithoutFocus);
  }
  void packageDialogTakesATypedFullPath() {
    QFETCH(int, entry);
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("out")));
    const QString package = temp.filePath(QStringLiteral("out/game.tedf"));
    QFile existing(package);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    QWidget window;
    QtFileDialogs dialogs(&window);
    bool enabled = false;
    EnterAndAccept(package, static_cast<Entry>(entry), temp.path(), &enabled);
    const auto chosen = dialogs.ChoosePackagePath();
    QVERIFY(enabled);
    QCOMPARE(chosen, std::optional(package.toStdString()));
  }

  // Files whose names are not valid UTF-8, which Qt leaves out of its listings, are listed
  // apart, shown with their odd bytes escaped, and come back under their exact bytes, after
  // the files chosen in Qt's own view.
  void addFilesOffersNamesThatAreNotUtf8() {
    QTemporaryDir temp;
    const std::string folder = temp.path().toStdString();
    for (const std::string name : {"plain.bin", "b\xff.bin", "a\xe9.bin"}) {
      const int descriptor = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT, 0600);
      QVERIFY(descriptor >= 0);
      ::close(descriptor);
    }
    QWidget window;
    QtFileDialogs dialogs(&window);
    QStringList shown;
    bool enabled = false;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      const CancelWhenDone cancel{dialog};
      dialog->setDirectory(temp.path());
      auto* apart = dialog->findChild<QListWidget*>(QStringLiteral("undecodableNames"));
      QVERIFY(apart != nullptr);
      QTRY_COMPARE(apart->count(), 2);
      QVERIFY(apart->isVisible());
      for (int row = 0; row < apart->count(); ++row) {
        shown << apart->item(row)->text();
      }
      dialog->selectFile(QStringLiteral("plain.bin"));
      apart->item(1)->setSelected(true);
      QPushButton* open = OpenButtonOf(dialog);
      enabled = open->isEnabled();
      QTest::mouseClick(open, Qt::LeftButton);
    });
    const auto chosen = dialogs.ChooseFilesToAdd();
    QCOMPARE(shown, (QStringList{QStringLiteral("a\\xe9.bin"), QStringLiteral("b\\xff.bin")}));
    QVERIFY(enabled);
    QCOMPARE(chosen,
             std::optional(std::vector<std::string>{folder + "/plain.bin", folder + "/b\xff.bin"}));

    // Chosen alone, with nothing typed.
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      const CancelWhenDone cancel{dialog};
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->clear();
      auto* apart = dialog->findChild<QListWidget*>(QStringLiteral("undecodableNames"));
      QTRY_COMPARE(apart->count(), 2);
      apart->item(0)->setSelected(true);
      QTest::mouseClick(OpenButtonOf(dialog), Qt::LeftButton);
    });
    QCOMPARE(dialogs.ChooseFilesToAdd(),
             std::optional(std::vector<std::string>{folder + "/a\xe9.bin"}));
  }

  void addFilesReturnsEverySelectedFile() {
    QTemporaryDir temp;
    for (const char* name : {"b.bin", "a.bin"}) {
      QFile file(temp.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QWidget window;
    QtFileDialogs dialogs(&window);
    AnswerNextDialog(
        {temp.filePath(QStringLiteral("b.bin")), temp.filePath(QStringLiteral("a.bin"))});
    const auto chosen = dialogs.ChooseFilesToAdd();
    QVERIFY(chosen.has_value());
    QCOMPARE(chosen->size(), std::size_t{2});
    for (const std::string& path : *chosen) {
      QVERIFY(QFileInfo(QString::fromStdString(path)).isAbsolute());
      QVERIFY(QFile::exists(QString::fromStdString(path)));
    }
    AnswerNextDialog({});
    QCOMPARE(dialogs.ChooseFilesToAdd(), std::nullopt);
  }
};

QTEST_MAIN(QtFileDialogsTest)
#include "QtFileDialogsTest.moc"
