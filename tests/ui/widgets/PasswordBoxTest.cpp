// The password box counts characters, not UTF-16 units: edits, limits and the mask.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include "ui/widgets/PasswordBox.h"

using tessor::ui::PasswordBox;

namespace {

// Two UTF-16 units each.
const QString kGrin = QString::fromUtf8("\xF0\x9F\x98\x80");
// A second emoji distinct from the first, so a result shows which of the two was removed or kept.
const QString kRocket = QString::fromUtf8("\xF0\x9F\x9A\x80");

// Counts copies of the text, so Repeat(kGrin, 32) is 32 characters but 64 UTF-16 units. Zero or a
// negative count gives an empty string. QString's fill constructor would not do, as it repeats a
// single QChar.
QString Repeat(const QString& text, int times) {
  QString result;
  for (int i = 0; i < times; ++i) {
    result += text;
  }
  return result;
}

// One key as a keyboard or an input method delivers it: a whole character, surrogates and all.
void Type(QWidget* widget, const QString& text) {
  // The key code is 0, so only the text says what was typed. Both surrogates travel in one event,
  // whereas QTest::keyClicks goes through a string one QChar at a time.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

// What the user does to the box: the cursor (or a selection) first, then one edit.
struct Edit {
  int cursor = -1;  // -1: leave it at the end
  // -1 means no selection, because 0 is a valid start. When set, it takes precedence over cursor.
  int selectionStart = -1;
  int selectionLength = 0;
  // Pressed only when typed and pasted are both empty.
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  QString typed;
  QString pasted;
};

// Positions count characters: in "a", emoji, "b", cursor 2 stands right after the emoji, although
// that is 3 UTF-16 units in.
Edit TypeAt(int cursor, const QString& typed) {
  Edit edit;
  edit.cursor = cursor;
  edit.typed = typed;
  return edit;
}

Edit KeyAt(int cursor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  Edit edit;
  edit.cursor = cursor;
  edit.key = key;
  edit.modifiers = modifiers;
  return edit;
}

Edit PasteAt(int cursor, const QString& pasted) {
  Edit edit;
  edit.cursor = cursor;
  edit.pasted = pasted;
  return edit;
}

// Wraps an edit made by one of the helpers above and works on its own copy.
Edit OnSelection(int start, int length, Edit edit) {
  edit.cursor = -1;
  edit.selectionStart = start;
  edit.selectionLength = length;
  return edit;
}

}  // namespace

// Allows a whole Edit to be one column of the data table.
Q_DECLARE_METATYPE(Edit)

class PasswordBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void setPasswordKeepsWholeCharacters_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("kept");
    QTest::newRow("ascii") << "secret"
                           << "secret";
    // 20 emoji take 40 units, so a limit of 32 units would wrongly cut them.
    QTest::newRow("20 emoji are 20 characters") << Repeat(kGrin, 20) << Repeat(kGrin, 20);
    QTest::newRow("40 emoji are cut after 32") << Repeat(kGrin, 40) << Repeat(kGrin, 32);
    QTest::newRow("40 letters are cut after 32")
        << QString(40, QLatin1Char('x')) << QString(32, QLatin1Char('x'));
    // 4 characters in 6 units, so the mask must be "oooo".
    QTest::newRow("mixed") << QStringLiteral("a") + kGrin + QStringLiteral("b") + kRocket
                           << QStringLiteral("a") + kGrin + QStringLiteral("b") + kRocket;
  }

  void setPasswordKeepsWholeCharacters() {
    QFETCH(QString, given);
    QFETCH(QString, kept);
    PasswordBox box(32, QLatin1Char('o'));
    box.SetPassword(given);
    QCOMPARE(box.Password(), kept);
    // One mask character per character.
    QCOMPARE(box.displayText(), QString(kept.toUcs4().size(), QLatin1Char('o')));
  }

  void edits_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");
    const QString mixed = QStringLiteral("a") + kGrin + QStringLiteral("b") + kRocket +
                          QStringLiteral("c");  // 5 characters
    QTest::newRow("type at the end")
        << QStringLiteral("ab") << TypeAt(-1, QStringLiteral("c")) << QStringLiteral("abc") << 3;
    QTest::newRow("type an emoji in the middle")
        << QStringLiteral("ab") << TypeAt(1, kGrin)
        << QStringLiteral("a") + kGrin + QStringLiteral("b") << 2;
    // Cursor 2 is just after the first emoji. One key removes both of its units, and the cursor
    // moves back by one.
    QTest::newRow("backspace removes a whole emoji")
        << mixed << KeyAt(2, Qt::Key_Backspace)
        << QStringLiteral("ab") + kRocket + QStringLiteral("c") << 1;
    QTest::newRow("delete removes a whole emoji")
        << mixed << KeyAt(3, Qt::Key_Delete) << QStringLiteral("a") + kGrin + QStringLiteral("bc")
        << 3;
    // Characters 1 to 3 are the emoji, "b" and the second emoji. "Z" takes their place, leaving
    // the cursor at 2.
    QTest::newRow("typing replaces the selection")
        << mixed << OnSelection(1, 3, TypeAt(-1, QStringLiteral("Z"))) << QStringLiteral("aZc")
        << 2;
    QTest::newRow("backspace removes the selection")
        << mixed << OnSelection(0, 2, KeyAt(-1, Qt::Key_Backspace))
        << QStringLiteral("b") + kRocket + QStringLiteral("c") << 0;
    // The typed letter equals the mask character, so the visible text alone cannot tell a real "o"
    // from a mask.
    QTest::newRow("typed 'o' is a character like any other")
        << QStringLiteral("oo") << TypeAt(1, QStringLiteral("o")) << QStringLiteral("ooo") << 2;
    QTest::newRow("paste emoji in the middle")
        << QStringLiteral("ab") << PasteAt(1, kGrin + kRocket)
        << QStringLiteral("a") + kGrin + kRocket + QStringLiteral("b") << 3;
    // 30 of 32 places are taken, so the first 2 of the 5 pasted emoji fit. The existing text is
    // kept in full, and the cursor ends after the pasted part.
    QTest::newRow("paste is cut at the limit")
        << QString(30, QLatin1Char('x')) << PasteAt(0, Repeat(kGrin, 5))
        << Repeat(kGrin, 2) + QString(30, QLatin1Char('x')) << 2;
    QTest::newRow("a full box takes no emoji")
        << Repeat(kGrin, 32) << TypeAt(-1, kRocket) << Repeat(kGrin, 32) << 32;
    QTest::newRow("ctrl+backspace removes to the start")
        << mixed << KeyAt(4, Qt::Key_Backspace, Qt::ControlModifier) << "c" << 0;
  }

  void edits() {
    QFETCH(QString, before);
    QFETCH(Edit, edit);
    QFETCH(QString, after);
    QFETCH(int, cursor);
    PasswordBox box(32, QLatin1Char('o'));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Must come before the cursor or selection is set. An edit with cursor -1 starts from where
    // this call leaves the cursor.
    box.SetPassword(before);
    if (edit.selectionStart >= 0) {
      box.setSelection(edit.selectionStart, edit.selectionLength);
    } else if (edit.cursor >= 0) {
      box.setCursorPosition(edit.cursor);
    }
    if (!edit.typed.isEmpty()) {
      Type(&box, edit.typed);
    } else if (!edit.pasted.isEmpty()) {
      // Goes through the real clipboard, so running the test replaces what was on it.
      QApplication::clipboard()->setText(edit.pasted);
      QTest::keySequence(&box, QKeySequence::Paste);
    } else {
      QTest::keyClick(&box, edit.key, edit.modifiers);
    }
    QCOMPARE(box.Password(), after);
    // The line edit's own text holds only masks, one per character, which is why its cursor and
    // selection positions count characters too.
    QCOMPARE(box.text(), QString(after.toUcs4().size(), QLatin1Char('o')));
    QCOMPARE(box.cursorPosition(), cursor);
  }

  void undoCannotBringBackAnotherPassword() {
    PasswordBox box(32, QLatin1Char('o'));
    box.SetPassword(QStringLiteral("ab"));
    Type(&box, kGrin);
    QTest::keySequence(&box, QKeySequence::Undo);
    // Undo changes nothing: the typed emoji stays, and the password does not fall back to "ab".
    QCOMPARE(box.Password(), QStringLiteral("ab") + kGrin);
  }
};

// The QApplication made here is also what provides the clipboard for the paste rows.
QTEST_MAIN(PasswordBoxTest)
#include "PasswordBoxTest.moc"
