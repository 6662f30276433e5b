// The window by keyboard alone: every Tab stop shows where the focus is, empty lists included,
// each fold toggle has a key, and a folded section's controls are no Tab stops.
#include <QApplication>
#include <QStyleHints>
#include <QTest>

#include "tests/ui/WindowFixture.h"
#include "ui/widgets/FocusFrameListView.h"
#include "ui/widgets/PasswordBox.h"

using tessor::ui::test::WindowFixture;

namespace {

const QStringList kTabStops = {QStringLiteral("use_passw"),     QStringLiteral("use_crypt"),
                               QStringLiteral("use_maskpasw"),  QStringLiteral("use_autosave"),
                               QStringLiteral("CheckListBox1"), QStringLiteral("error_list")};

void Activate(WindowFixture& window) {
  window.form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window.form));
}

// True when the control looks different with the focus than without it: the focus can be seen.
bool FocusShows(QWidget* control) {
  const QImage focused = control->grab().toImage();
  control->clearFocus();
  const QImage unfocused = control->grab().toImage();
  control->setFocus(Qt::TabFocusReason);
  return focused != unfocused;
}

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The text cursor, the password box's focus cue, then shows steadily instead of blinking.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
  }

  // Tab walks the stops in their order twice round, and each shows the focus when it has it.
  void everyTabStopShowsTheFocus_data() {
    QTest::addColumn<bool>("withRows");
    QTest::newRow("empty lists") << false;
    QTest::newRow("lists with rows") << true;
  }

  void everyTabStopShowsTheFocus() {
    QFETCH(bool, withRows);
    WindowFixture window;
    if (withRows) {
      window.form.Files().AddPaths({"a", "b"});
      window.form.Report().AppendLine("a report line");
    }
    Activate(window);
    // From the last stop round to the first, so that every stop is reached by the keyboard.
    QWidget* last = window.Find(kTabStops.last().toLatin1().constData());
    last->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), last);
    QTest::keyClick(last, Qt::Key_Tab);
    for (qsizetype i = 0; i <= kTabStops.size() * 2; ++i) {
      QWidget* focus = QApplication::focusWidget();
      QCOMPARE(focus->objectName(), kTabStops[i % kTabStops.size()]);
      QVERIFY2(FocusShows(focus), qPrintable(focus->objectName()));
      QTest::keyClick(focus, Qt::Key_Tab);
    }
  }

  // The window opens looking as it always has: the focus starts on the first option, drawn
  // without a cue until the keyboard moves it, and neither list shows a focus frame.
  void startUpShowsNoFocusFrame() {
    WindowFixture window;
    Activate(window);
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("use_passw"));
    for (const char* list : {"CheckListBox1", "error_list"}) {
      QVERIFY(!window.Find<tessor::ui::FocusFrameListView>(list)->ShowsFocusFrame());
    }
  }

  // Each fold toggle has a key, named in its tool tip, that folds and unfolds its section
  // wherever the focus is, the password box included.
  void foldKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("folded");
    QTest::addColumn<int>("expanded");
    QTest::newRow("Ctrl+1: Options packages") << int(Qt::Key_1) << "Tessor11"
                                              << "pan_pakopt" << 21 << 182;
    QTest::newRow("Ctrl+2: More options") << int(Qt::Key_2) << "Tessor12"
                                          << "pan_pakmore" << 21 << 99;
    QTest::newRow("Ctrl+3: Progress.") << int(Qt::Key_3) << "Tessor13"
                                       << "pan_pakrun" << 21 << 52;
    QTest::newRow("Ctrl+4: the report") << int(Qt::Key_4) << "Tessor17"
                                        << "pan_pakerr" << 28 << 157;
  }

  void foldKeys() {
    QFETCH(int, key);
    QFETCH(QString, toggle);
    QFETCH(QString, panel);
    QFETCH(int, folded);
    QFETCH(int, expanded);
    WindowFixture window;
    Activate(window);
    QWidget* section = window.Find(panel.toLatin1().constData());
    const QKeySequence keys(Qt::CTRL | Qt::Key(key));
    const QString tip = window.Find(toggle.toLatin1().constData())->toolTip();
    QVERIFY2(tip.endsWith(QStringLiteral("(%1)").arg(keys.toString(QKeySequence::NativeText))),
             qPrintable(tip));
    for (const char* focus : {"use_maskpasw", "CheckListBox1"}) {
      window.Find(focus)->setFocus(Qt::TabFocusReason);
      QTRY_VERIFY(window.Find(focus)->hasFocus());
      QTest::keySequence(QApplication::focusWidget(), keys);
      QCOMPARE(section->height(), folded);
      QTest::keySequence(QApplication::focusWidget(), keys);
      QCOMPARE(section->height(), expanded);
    }
    QCOMPARE(window.form.findChild<tessor::ui::PasswordBox*>()->Password(), QStringLiteral("pass"));
  }

  // Folded, "More options" keeps its controls (a build still reads them) but Tab passes them by,
  // as they cannot be seen; a focus inside moves on to the next stop that can. Unfolded, they are
  // stops again.
  void foldedOptionsAreNoTabStops() {
    WindowFixture window;
    Activate(window);
    QWidget* crypt = window.Find("use_crypt");
    crypt->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), crypt);
    QTest::keyClick(crypt, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(window.Find("pan_pakmore")->height(), 21);
    QCOMPARE(QApplication::focusWidget(), window.Find("CheckListBox1"));
    QVERIFY(crypt->isVisible());
    QVERIFY(crypt->isEnabled());
    QStringList walked;
    for (int i = 0; i < 4; ++i) {
      walked << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(walked, (QStringList{QStringLiteral("CheckListBox1"), QStringLiteral("error_list"),
                                  QStringLiteral("CheckListBox1"), QStringLiteral("error_list")}));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(window.Find("pan_pakmore")->height(), 99);
    walked.clear();
    for (qsizetype i = 0; i < kTabStops.size(); ++i) {
      walked << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(walked, (QStringList{QStringLiteral("CheckListBox1"), QStringLiteral("error_list"),
                                  QStringLiteral("use_passw"), QStringLiteral("use_crypt"),
                                  QStringLiteral("use_maskpasw"), QStringLiteral("use_autosave")}));
  }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
