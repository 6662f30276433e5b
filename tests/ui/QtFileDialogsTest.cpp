// The window's four Qt file dialogs: their settings, and what they return and remember.
#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ui/QtFileDialogs.h"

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
    QTest::newRow("OpenDialog1") << "OpenDialog1" << int(QFileDialog::AcceptOpen)
                                 << int(QFileDialog::ExistingFiles) << QStringList{"All Files (*)"}
                                 << "";
    QTest::newRow("SaveDialog1") << "SaveDialog1" << int(QFileDialog::AcceptSave)
                                 << int(QFileDialog::AnyFile)
                                 << QStringList{"tessor data file (*.tedf)"} << "tessor";
    QTest::newRow("dialog_openprj")
        << "dialog_openprj" << int(QFileDialog::AcceptOpen) << int(QFileDialog::AnyFile)
        << QStringList{"tessor packages file (*.tpk)"} << "";
    QTest::newRow("SaveDialog2") << "SaveDialog2" << int(QFileDialog::AcceptSave)
                                 << int(QFileDialog::AnyFile)
                                 << QStringList{"tessor packages file (*.tpk)"} << "";
  }

  void settings() {
    QFETCH(QString, name);
    QFETCH(int, acceptMode);
    QFETCH(int, fileMode);
    QFETCH(QStringList, filters);
    QFETCH(QString, suffix);
    QWidget window;
    QtFileDialogs dialogs(&window);
    auto* dialog = window.findChild<QFileDialog*>(name);
    QVERIFY(dialog != nullptr);
    QCOMPARE(int(dialog->acceptMode()), acceptMode);
    QCOMPARE(int(dialog->fileMode()), fileMode);
    QCOMPARE(dialog->nameFilters(), filters);
    QCOMPARE(dialog->defaultSuffix(), suffix);
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(dialog->testOption(QFileDialog::DontResolveSymlinks));
    QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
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
