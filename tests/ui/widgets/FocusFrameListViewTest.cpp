// The focus frame of a list with no current row: dotted along the inside of the viewport while
// the list has the focus, gone without it or once a row is current, read back pixel by pixel.
#include <QApplication>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include "tests/ui/widgets/PixelProbe.h"
#include "ui/widgets/FocusFrameListView.h"

using tessor::ui::FocusFrameListView;
using tessor::ui::test::CountColor;

namespace {

const QColor kBackground(0xFD, 0xFD, 0xFD);
const QColor kDot(0x00, 0x00, 0x00);

// A list and another control to take the focus from it, in a shown and active window.
struct Fixture {
  QWidget window;
  FocusFrameListView* view = new FocusFrameListView(&window);
  QWidget* other = new QWidget(&window);
  QStringListModel model;

  Fixture() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    layout->addWidget(other);
    other->setFocusPolicy(Qt::StrongFocus);
    view->setFrameShape(QFrame::NoFrame);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, kBackground);
    view->setPalette(palette);
    view->setModel(&model);
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }

  void Focus(QWidget* control) {
    control->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(control->hasFocus());
  }

  QImage Viewport() { return view->viewport()->grab().toImage(); }
};

// The edges of the viewport as the frame draws them: every other pixel dotted, the rest the
// list's background.
void VerifyFrame(const QImage& image) {
  const int right = image.width() - 1;
  const int bottom = image.height() - 1;
  const int dotsAcross = CountColor(image, QRect(0, 0, image.width(), 1), kDot);
  QVERIFY2(qAbs(dotsAcross - image.width() / 2) <= 1, qPrintable(QString::number(dotsAcross)));
  QCOMPARE(CountColor(image, QRect(0, 0, image.width(), 1), kBackground),
           image.width() - dotsAcross);
  for (const QRect& edge : {QRect(0, bottom, image.width(), 1), QRect(0, 0, 1, image.height()),
                            QRect(right, 0, 1, image.height())}) {
    const int dots = CountColor(image, edge, kDot);
    const int length = qMax(edge.width(), edge.height());
    QVERIFY2(qAbs(dots - length / 2) <= 1, qPrintable(QString::number(dots)));
  }
  // Inside the frame, the background alone.
  const QRect inside = image.rect().adjusted(1, 1, -1, -1);
  QCOMPARE(CountColor(image, inside, kBackground), inside.width() * inside.height());
}

}  // namespace

class FocusFrameListViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Empty: the frame shows exactly while the list has the focus.
  void emptyListShowsTheFocus() {
    Fixture fixture;
    fixture.Focus(fixture.other);
    const QImage resting = fixture.Viewport();
    QCOMPARE(CountColor(resting, resting.rect(), kBackground), resting.width() * resting.height());
    fixture.Focus(fixture.view);
    QVERIFY(fixture.view->ShowsFocusFrame());
    VerifyFrame(fixture.Viewport());
    fixture.Focus(fixture.other);
    QVERIFY(!fixture.view->ShowsFocusFrame());
    QCOMPARE(fixture.Viewport(), resting);
  }

  // With a current row the row shows the focus and the frame goes; a list replaced as a whole
  // has no current row, and the frame comes back.
  void frameOnlyWithoutACurrentRow() {
    Fixture fixture;
    fixture.model.setStringList({QStringLiteral("a"), QStringLiteral("b")});
    fixture.Focus(fixture.view);
    fixture.view->setCurrentIndex(fixture.model.index(1));
    QVERIFY(!fixture.view->ShowsFocusFrame());
    // Below the rows, the edges are background only.
    const QImage withRow = fixture.Viewport();
    const QRect belowRows(0, 60, withRow.width(), withRow.height() - 60);
    QCOMPARE(CountColor(withRow, belowRows, kBackground), belowRows.width() * belowRows.height());

    fixture.model.setStringList({QStringLiteral("c")});
    QVERIFY(!fixture.view->currentIndex().isValid());
    QVERIFY(fixture.view->ShowsFocusFrame());
    const QImage reset = fixture.Viewport();
    QVERIFY(CountColor(reset, belowRows, kDot) >= belowRows.height());
  }
};

QTEST_MAIN(FocusFrameListViewTest)
#include "FocusFrameListViewTest.moc"
