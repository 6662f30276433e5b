// The standard error box: its caption, its text and its real message box.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/base/Errors.h"
#include "ui/app/ApplicationTitle.h"
#include "ui/dialogs/ErrorBox.h"

using tessor::ui::ApplicationTitle;
using tessor::ui::ErrorBox;

// Qt Test finds the private slots through moc. A slot whose name ends in _data fills the table for
// its namesake, which then runs once per row and reads its columns by name with QFETCH.
class ErrorBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // The rule these rows pin down: a full stop is added when the last byte sorts after '.', which
  // is 46. So ')' (41), ',' (44) and '-' (45) stay as they are, while '/' (47) and '5' (53) gain
  // one.
  void text_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter gains a stop")
        << QByteArray("Stream write error") << "Stream write error.";
    QTest::newRow("closing bracket sorts before the stop")
        << QByteArray("List index out of bounds (3)") << "List index out of bounds (3)";
    QTest::newRow("stop stays single") << QByteArray("done.") << "done.";
    QTest::newRow("quote sorts before the stop") << QByteArray("file \"x\"") << "file \"x\"";
    QTest::newRow("comma sorts before") << QByteArray("a,") << "a,";
    QTest::newRow("hyphen sorts before") << QByteArray("a-") << "a-";
    QTest::newRow("slash sorts after") << QByteArray("a/") << "a/.";
    QTest::newRow("digit sorts after") << QByteArray("code 5") << "code 5.";
    // The last letter is the two bytes C3 A9 in UTF-8. A9 is 169 as an unsigned byte but negative
    // as a signed char, which would sort before the stop and add none.
    QTest::newRow("byte above 127 sorts after")
        << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9.");
    // There is no last byte to look at here, so this case must be settled before the comparison.
    QTest::newRow("empty message stays empty") << QByteArray() << "";
  }

  void text() {
    QFETCH(QByteArray, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBox::TextFor(message.toStdString()), shown);
  }

  // The name is cut at its first dot, then everything after the first character is lowered:
  // TESSOR-PAK-EDITOR.BIN gives Tessor-pak-editor. A leading dot leaves nothing, and a single
  // letter leaves no rest to lower.
  void applicationTitle_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "tessor-pak-editor"
                           << "tessor-pak-editor";
    QTest::newRow("cut at the first dot") << "Tessor.Pak.exe"
                                          << "Tessor";
    QTest::newRow("rest lowered, first kept") << "TESSOR-PAK-EDITOR.BIN"
                                              << "Tessor-pak-editor";
    QTest::newRow("lower first kept") << "eDITOR"
                                      << "editor";
    QTest::newRow("starts with a dot") << ".hidden"
                                       << "";
    QTest::newRow("one letter") << "E"
                                << "E";
  }

  void applicationTitle() {
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(fileName), title);
  }

  // The real box: modal, critical, one OK button, our caption and text; closing it returns.
  void realMessageBox() {
    QWidget parent;
    parent.show();
    ErrorBox box(QStringLiteral("tessor-pak-editor"), &parent);
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool modal = false;
    // ShowFailure does not return until the box is closed, so the look at the box has to be queued
    // beforehand. The timer fires from the box's own event loop. The values are copied out and
    // compared later, because a failed comparison in here would leave before the click that closes
    // the box.
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr);
      auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      caption = shown->windowTitle();
      text = shown->text();
      icon = shown->icon();
      buttons = int(shown->buttons().size());
      modal = shown->isModal();
      shown->button(QMessageBox::Ok)->click();
    });
    // The message ends in a letter, so the expected text below has the added full stop.
    box.ShowFailure(std::make_exception_ptr(
        tessor::EFOpenError("Cannot open file \"/x/y.tpk\". No such file or directory")));
    QCOMPARE(caption, QStringLiteral("tessor-pak-editor"));
    QCOMPARE(text, QStringLiteral("Cannot open file \"/x/y.tpk\". No such file or directory."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QVERIFY(modal);
  }
};

// Creates the QApplication that widgets need before any slot runs.
QTEST_MAIN(ErrorBoxTest)
#include "ErrorBoxTest.moc"
