// Pointer and click behaviour shared by the two hover-aware controls, checked row by row for each.
#include <QEnterEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "tests/ui/widgets/PixelProbe.h"
#include "ui/widgets/CommandLabel.h"
#include "ui/widgets/PictureControl.h"

using tessor::ui::CommandLabel;
using tessor::ui::PictureControl;

namespace {

// Runs the same checks on a picture control and a text control, with Kind choosing which one a
// data row builds. Make creates the control, Row puts two of them side by side in a Listener
// parent, and Journal turns their signals into lines of text that are compared in order. Some
// tests send events straight to a control. The others go through the window, which needs Show
// before the pointer is moved or pressed, so that Qt itself picks the receiving widget.
enum class Kind { Picture, Text };

// Counts the pointer notifications a widget receives for itself.
class Listener : public QWidget {
 public:
  using QWidget::QWidget;
  int m_enters = 0;
  int m_leaves = 0;

 protected:
  // A child that passes its own enter or leave on to its parent would raise these counts, which is
  // how the tests notice it.
  void enterEvent(QEnterEvent*) override { ++m_enters; }
  void leaveEvent(QEvent*) override { ++m_leaves; }
};

// Notes every notification as "enter NAME" / "leave NAME" / "click NAME", NAME being the
// object name of the sender the signal carried.
class Journal : public QObject {
 public:
  QStringList m_lines;

  template <class Control>
  void Watch(Control* control) {
    // The journal is the context object, so the connection ends with it and the lambda cannot run
    // on a destroyed journal.
    connect(control, &Control::pointerEntered, this, [this](QObject* sender) {
      m_lines << QStringLiteral("enter ") + sender->objectName();
    });
    connect(control, &Control::pointerLeft, this, [this](QObject* sender) {
      m_lines << QStringLiteral("leave ") + sender->objectName();
    });
    // Unlike the pointer signals, this handler takes no sender, so the lambda captures the control
    // to get its name.
    connect(control, &Control::clicked, this,
            [this, control] { m_lines << QStringLiteral("click ") + control->objectName(); });
  }

  // Watch needs the concrete type to name the signals, so the type is found at run time. A widget
  // of neither type is left unwatched without any error.
  void WatchAny(QWidget* control) {
    if (auto* picture = qobject_cast<PictureControl*>(control)) {
      Watch(picture);
    } else if (auto* text = qobject_cast<CommandLabel*>(control)) {
      Watch(text);
    }
  }
};

// The parent owns the result. The object name matters because it is what Journal writes after each
// verb.
QWidget* Make(Kind kind, const QString& name, QWidget* parent) {
  QWidget* control = nullptr;
  if (kind == Kind::Picture) {
    auto* picture = new PictureControl(parent);
    QPixmap pixmap(20, 10);
    pixmap.fill(QColor(0x33, 0x66, 0x99));
    picture->SetPicture(pixmap);
    control = picture;
  } else {
    auto* text = new CommandLabel(QStringLiteral(" add file"), parent);
    text->SetColor(QColor(0xEE, 0xEE, 0xEE));
    control = text;
  }
  control->setObjectName(name);
  return control;
}

// A parent with two controls side by side, shown, with the pointer parked outside them.
struct Row {
  // Declared before the controls because they are built as its children; its destructor deletes
  // them, so the two plain pointers need no cleanup.
  Listener m_parent;
  QWidget* m_first = nullptr;
  QWidget* m_second = nullptr;

  explicit Row(Kind kind) {
    m_parent.resize(120, 40);
    m_first = Make(kind, QStringLiteral("first"), &m_parent);
    m_second = Make(kind, QStringLiteral("second"), &m_parent);
    // The first covers x 10 to 49 and the second x 50 to 89, both at y 10 to 29. With no gap
    // between them, the pointer can cross without touching the parent.
    m_first->setGeometry(10, 10, 40, 20);
    m_second->setGeometry(50, 10, 40, 20);
  }

  bool Show() {
    m_parent.move(100, 100);
    m_parent.show();
    return QTest::qWaitForWindowExposed(&m_parent);
  }

  // Moves the pointer through the window system, so Qt itself works out which widgets the
  // pointer left and entered.
  void MoveTo(QPoint inParent) {
    // The window handle exists only once the window has been created, so Show must come first. The
    // point is relative to the window, which here is the parent.
    QTest::mouseMove(m_parent.windowHandle(), inParent);
    QCoreApplication::processEvents();
  }
};

}  // namespace

// Lets QTest store a Kind in a data table and hand it back through QFETCH. It has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Kind)

class HoverTest : public QObject {
  Q_OBJECT

 private slots:
  // QTest pairs slots by name: the one ending in _data fills a table, and its partner runs once
  // for each row. Rename both together.
  void sentNotificationsRaiseSignalsWithSender_data();
  void sentNotificationsRaiseSignalsWithSender();
  void movingAcrossGivesLeaveBeforeEnter_data();
  void movingAcrossGivesLeaveBeforeEnter();
  void unwatchedControlChangesNothing_data();
  void unwatchedControlChangesNothing();
  void clickNeedsLeftPressAndReleaseOver_data();
  void clickNeedsLeftPressAndReleaseOver();
  void doubleClickIsOneClick_data();
  void doubleClickIsOneClick();
  void overridesSeeThePointerFirst();
};

namespace {

void AddKinds() {
  // The column name must equal the variable name in each QFETCH(Kind, kind), since the lookup is
  // by that string.
  QTest::addColumn<Kind>("kind");
  QTest::newRow("picture") << Kind::Picture;
  QTest::newRow("text") << Kind::Text;
}

}  // namespace

void HoverTest::sentNotificationsRaiseSignalsWithSender_data() {
  AddKinds();
}

void HoverTest::sentNotificationsRaiseSignalsWithSender() {
  QFETCH(Kind, kind);
  Listener parent;
  QWidget* control = Make(kind, QStringLiteral("one"), &parent);
  Journal journal;
  journal.WatchAny(control);

  // Sent directly, so the parent need not be shown and no real pointer movement takes part.
  // sendEvent returns after delivery, which lets the events live on the stack.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(control, &enter);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(control, &leave);

  QCOMPARE(journal.m_lines,
           QStringList({QStringLiteral("enter one"), QStringLiteral("leave one")}));
  // Events start out accepted, so this fails if the control ignores one.
  QVERIFY(enter.isAccepted());
  QVERIFY(leave.isAccepted());
  QCOMPARE(parent.m_enters, 0);
  QCOMPARE(parent.m_leaves, 0);
}

void HoverTest::movingAcrossGivesLeaveBeforeEnter_data() {
  AddKinds();
}

void HoverTest::movingAcrossGivesLeaveBeforeEnter() {
  QFETCH(Kind, kind);
  Row row(kind);
  Journal journal;
  journal.WatchAny(row.m_first);
  journal.WatchAny(row.m_second);
  QVERIFY(row.Show());
  // Parks the pointer inside the parent but outside both controls, so the parent's own enter is
  // already counted before the baseline is taken.
  row.MoveTo(QPoint(3, 3));
  const int parentEnters = row.m_parent.m_enters;
  // Drops whatever was noted while the window appeared, for example if the pointer already
  // happened to be over a control.
  journal.m_lines.clear();

  row.MoveTo(QPoint(20, 20));   // onto the first
  row.MoveTo(QPoint(60, 20));   // straight onto the second
  row.MoveTo(QPoint(100, 20));  // off both, still inside the parent

  QCOMPARE(journal.m_lines,
           QStringList({QStringLiteral("enter first"), QStringLiteral("leave first"),
                        QStringLiteral("enter second"), QStringLiteral("leave second")}));
  // Moving among its children tells the parent nothing new.
  QCOMPARE(row.m_parent.m_enters, parentEnters);
  // Counted from construction on: for Qt, moving onto a child is not leaving the parent.
  QCOMPARE(row.m_parent.m_leaves, 0);
}

void HoverTest::unwatchedControlChangesNothing_data() {
  AddKinds();
}

void HoverTest::unwatchedControlChangesNothing() {
  QFETCH(Kind, kind);
  Row row(kind);
  QVERIFY(row.Show());
  row.MoveTo(QPoint(3, 3));
  // The reference picture is taken with the pointer at (3, 3), so a hover effect on the first
  // control would show up as a difference in the next one.
  const QImage before = tessor::ui::test::Render(row.m_parent);
  const QRect geometry = row.m_first->geometry();
  const int parentEnters = row.m_parent.m_enters;

  row.MoveTo(QPoint(20, 20));
  const QImage during = tessor::ui::test::Render(row.m_parent);
  row.MoveTo(QPoint(3, 3));

  QCOMPARE(during, before);
  // Compared again after the pointer has left, to catch a change that appears only on leaving or
  // is not undone.
  QCOMPARE(tessor::ui::test::Render(row.m_parent), before);
  QCOMPARE(row.m_first->geometry(), geometry);
  QCOMPARE(row.m_parent.m_enters, parentEnters);
  QCOMPARE(row.m_parent.m_leaves, 0);
}

void HoverTest::clickNeedsLeftPressAndReleaseOver_data() {
  QTest::addColumn<Kind>("kind");
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<QPoint>("pressAt");
  QTest::addColumn<QPoint>("releaseAt");
  QTest::addColumn<bool>("clicked");
  for (const Kind kind : {Kind::Picture, Kind::Text}) {
    const char* name = kind == Kind::Picture ? "picture" : "text";
    QTest::addRow("%s: left inside", name)
        << kind << Qt::LeftButton << QPoint(20, 20) << QPoint(25, 22) << true;
    // Qt delivers the release to the widget that was pressed, even at (100, 20), so the control
    // has to check the position itself.
    QTest::addRow("%s: released outside", name)
        << kind << Qt::LeftButton << QPoint(20, 20) << QPoint(100, 20) << false;
    QTest::addRow("%s: right button", name)
        << kind << Qt::RightButton << QPoint(20, 20) << QPoint(20, 20) << false;
    // x 100 lies beyond the second control, which ends at 89, so the press goes to the parent and
    // the first control never sees it.
    QTest::addRow("%s: pressed elsewhere", name)
        << kind << Qt::LeftButton << QPoint(100, 20) << QPoint(20, 20) << false;
  }
}

void HoverTest::clickNeedsLeftPressAndReleaseOver() {
  QFETCH(Kind, kind);
  QFETCH(Qt::MouseButton, button);
  QFETCH(QPoint, pressAt);
  QFETCH(QPoint, releaseAt);
  QFETCH(bool, clicked);
  Row row(kind);
  auto* focused = new QWidget(&row.m_parent);
  focused->setFocusPolicy(Qt::StrongFocus);
  // Covers y 0 to 19 only, so the test point (100, 20) falls just below it and hits the parent
  // instead.
  focused->setGeometry(100, 0, 20, 20);
  Journal journal;
  journal.WatchAny(row.m_first);
  QVERIFY(row.Show());
  row.m_parent.activateWindow();
  // QApplication::focusWidget() reports a widget only in the active window, so the focus check at
  // the end depends on this wait.
  QVERIFY(QTest::qWaitForWindowActive(&row.m_parent));
  focused->setFocus();

  QWindow* window = row.m_parent.windowHandle();
  QTest::mousePress(window, button, Qt::NoModifier, pressAt);
  QTest::mouseRelease(window, button, Qt::NoModifier, releaseAt);

  // The filter drops enter and leave lines, which the pointer may also cause on its way to the
  // button events.
  QCOMPARE(journal.m_lines.filter(QStringLiteral("click")).size(), clicked ? 1 : 0);
  // The controls never take the keyboard focus away from where it was.
  QCOMPARE(QApplication::focusWidget(), focused);
}

void HoverTest::doubleClickIsOneClick_data() {
  AddKinds();
}

// A double-click on a command label runs its command once, as a single click does; the next
// click after it is a click again.
void HoverTest::doubleClickIsOneClick() {
  QFETCH(Kind, kind);
  Row row(kind);
  Journal journal;
  journal.WatchAny(row.m_first);
  QVERIFY(row.Show());
  QWindow* window = row.m_parent.windowHandle();
  // A double-click holds two presses and two releases, so a control that counted each release
  // would note two clicks.
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QCOMPARE(journal.m_lines.filter(QStringLiteral("click")),
           QStringList{QStringLiteral("click first")});
  // The journal is not cleared, so 2 means one from the double-click and one from this click.
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QCOMPARE(journal.m_lines.filter(QStringLiteral("click")).size(), 2);
}

namespace {

// Replaces both hooks without calling the base, and keeps its own list, so the test can tell a
// hook that ran from a signal that was raised.
class QuietPicture : public PictureControl {
 public:
  QStringList m_seen;

 protected:
  void DoMouseEnter() override { m_seen << QStringLiteral("enter"); }
  void DoMouseLeave() override { m_seen << QStringLiteral("leave"); }
};

class QuietText : public CommandLabel {
 public:
  QStringList m_seen;

 protected:
  void DoMouseEnter() override { m_seen << QStringLiteral("enter"); }
  void DoMouseLeave() override { m_seen << QStringLiteral("leave"); }
};

}  // namespace

void HoverTest::overridesSeeThePointerFirst() {
  QuietPicture picture;
  QuietText text;
  Journal journal;
  // Naming the base type gives the same Watch instantiation that WatchAny uses for an ordinary
  // control.
  journal.Watch<PictureControl>(&picture);
  journal.Watch<CommandLabel>(&text);

  // The casts give both pointers one type, which the braced list needs for its elements to be
  // deduced.
  for (QWidget* control : {static_cast<QWidget*>(&picture), static_cast<QWidget*>(&text)}) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(control, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(control, &leave);
  }

  QCOMPARE(picture.m_seen, QStringList({QStringLiteral("enter"), QStringLiteral("leave")}));
  QCOMPARE(text.m_seen, QStringList({QStringLiteral("enter"), QStringLiteral("leave")}));
  // An override that does not call the base raises nothing.
  QVERIFY(journal.m_lines.isEmpty());
}

// Supplies main with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(HoverTest)
#include "HoverTest.moc"
