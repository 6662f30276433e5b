// The gauge's arithmetic, its repaint economy and what it shows.
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include "tests/ui/widgets/PixelProbe.h"
#include "ui/widgets/ProgressGauge.h"

using tessor::ui::ProgressGauge;
using tessor::ui::test::Render;

namespace {

const QColor kBlack(0x00, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int m_paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    m_paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

// Tall enough that the text leaves the top and bottom inner rows free, and without antialiasing
// so that every text pixel is pure black or pure white.
void Prepare(ProgressGauge& gauge) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::NoAntialias);
  gauge.setFont(font);
  gauge.resize(169, 25);
}

}  // namespace

class ProgressGaugeTest : public QObject {
  Q_OBJECT

 private slots:
  void startsEmpty();
  void percentTruncates_data();
  void percentTruncates();
  void maxValueRules_data();
  void maxValueRules();
  void repaintsOnlyWhenPercentChanges_data();
  void repaintsOnlyWhenPercentChanges();
  void showsBarAndInvertedText_data();
  void showsBarAndInvertedText();
  void aShownToolTipFollowsTheDetail();
};

void ProgressGaugeTest::startsEmpty() {
  ProgressGauge gauge;
  QCOMPARE(gauge.MinValue(), 0);
  QCOMPARE(gauge.MaxValue(), 100);
  QCOMPARE(gauge.Progress(), 0);
  QCOMPARE(gauge.Percent(), 0);
}

void ProgressGaugeTest::percentTruncates_data() {
  QTest::addColumn<int>("maxValue");
  QTest::addColumn<int>("progress");
  QTest::addColumn<int>("expectedProgress");
  QTest::addColumn<int>("expectedPercent");
  // A build of ten files: each step a ninth, truncated.
  const int tenFiles[] = {0, 11, 22, 33, 44, 55, 66, 77, 88, 100};
  for (int step = 0; step <= 9; ++step) {
    QTest::addRow("ten files, item %d", step) << 9 << step << step << tenFiles[step];
  }
  QTest::newRow("one file: empty range") << 0 << 0 << 0 << 0;
  QTest::newRow("one file: above the empty range") << 0 << 5 << 0 << 0;
  QTest::newRow("below the minimum") << 100 << -7 << 0 << 0;
  QTest::newRow("above the maximum") << 100 << 250 << 100 << 100;
  QTest::newRow("just under a whole") << 3 << 2 << 2 << 66;
  QTest::newRow("a whole quotient stays whole") << 7 << 7 << 7 << 100;
  QTest::newRow("largest range") << INT_MAX << INT_MAX - 1 << INT_MAX - 1 << 99;
}

void ProgressGaugeTest::percentTruncates() {
  QFETCH(int, maxValue);
  QFETCH(int, progress);
  QFETCH(int, expectedProgress);
  QFETCH(int, expectedPercent);
  ProgressGauge gauge;
  gauge.SetMaxValue(maxValue);
  gauge.SetProgress(progress);
  QCOMPARE(gauge.Progress(), expectedProgress);
  QCOMPARE(gauge.Percent(), expectedPercent);
}

void ProgressGaugeTest::maxValueRules_data() {
  QTest::addColumn<int>("progressBefore");
  QTest::addColumn<int>("newMax");
  QTest::addColumn<int>("expectedMax");
  QTest::addColumn<int>("expectedProgress");
  QTest::addColumn<int>("expectedPercent");
  QTest::newRow("lowered below progress pulls it down") << 9 << 4 << 4 << 4 << 100;
  QTest::newRow("lowered above progress keeps it") << 3 << 4 << 4 << 3 << 75;
  QTest::newRow("raised keeps progress") << 50 << 200 << 200 << 50 << 25;
  QTest::newRow("lowered to the minimum") << 50 << 0 << 0 << 0 << 0;
  QTest::newRow("below the minimum is the minimum") << 50 << -3 << 0 << 0 << 0;
}

void ProgressGaugeTest::maxValueRules() {
  QFETCH(int, progressBefore);
  QFETCH(int, newMax);
  QFETCH(int, expectedMax);
  QFETCH(int, expectedProgress);
  QFETCH(int, expectedPercent);
  ProgressGauge gauge;
  gauge.SetMaxValue(std::max(progressBefore, 9));
  gauge.SetProgress(progressBefore);
  gauge.SetMaxValue(newMax);
  QCOMPARE(gauge.MaxValue(), expectedMax);
  QCOMPARE(gauge.Progress(), expectedProgress);
  QCOMPARE(gauge.Percent(), expectedPercent);
}

void ProgressGaugeTest::repaintsOnlyWhenPercentChanges_data() {
  QTest::addColumn<int>("maxValue");
  QTest::addColumn<int>("progress");
  QTest::addColumn<int>("newMax");
  QTest::addColumn<int>("newProgress");
  QTest::addColumn<bool>("repaints");
  QTest::newRow("same progress") << 100 << 40 << 100 << 40 << false;
  QTest::newRow("same percentage") << 1000 << 10 << 1000 << 19 << false;
  QTest::newRow("clamped onto the same value") << 100 << 100 << 100 << 170 << false;
  QTest::newRow("clamped onto the minimum") << 100 << 0 << 100 << -5 << false;
  QTest::newRow("one percent more") << 1000 << 10 << 1000 << 20 << true;
  QTest::newRow("ten files, next item") << 9 << 1 << 9 << 2 << true;
  QTest::newRow("empty range") << 0 << 0 << 0 << 3 << false;
  QTest::newRow("same maximum") << 100 << 40 << 100 << 40 << false;
  QTest::newRow("new maximum") << 100 << 40 << 200 << 40 << true;
}

void ProgressGaugeTest::repaintsOnlyWhenPercentChanges() {
  QFETCH(int, maxValue);
  QFETCH(int, progress);
  QFETCH(int, newMax);
  QFETCH(int, newProgress);
  QFETCH(bool, repaints);
  ProgressGauge gauge;
  Prepare(gauge);
  gauge.SetMaxValue(maxValue);
  gauge.SetProgress(progress);
  gauge.show();
  QVERIFY(QTest::qWaitForWindowExposed(&gauge));
  PaintCounter counter;
  // Every paint the showing asked for is done before counting; after the change, the paints
  // it asked for are delivered at once.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  gauge.installEventFilter(&counter);

  gauge.SetMaxValue(newMax);
  gauge.SetProgress(newProgress);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);

  QCOMPARE(counter.m_paints > 0, repaints);
}

void ProgressGaugeTest::showsBarAndInvertedText_data() {
  QTest::addColumn<int>("progress");
  QTest::addColumn<int>("barWidth");
  // 167 inner pixels for a 169-pixel gauge; the bar takes p percent of them, truncated.
  QTest::newRow("0%: no bar") << 0 << 0;
  QTest::newRow("1%") << 1 << 1;
  QTest::newRow("47%") << 47 << 78;
  QTest::newRow("50%: text split") << 50 << 83;
  QTest::newRow("99%") << 99 << 165;
  QTest::newRow("100%: all black") << 100 << 167;
}

void ProgressGaugeTest::showsBarAndInvertedText() {
  QFETCH(int, progress);
  QFETCH(int, barWidth);
  ProgressGauge gauge;
  Prepare(gauge);
  gauge.SetProgress(progress);

  const QImage image = Render(gauge);
  const QRect inner = image.rect().adjusted(1, 1, -1, -1);
  const int barEnd = inner.left() + barWidth;  // first column right of the bar

  // The frame: one black pixel all round.
  for (int x = 0; x < image.width(); ++x) {
    QCOMPARE(image.pixelColor(x, 0), kBlack);
    QCOMPARE(image.pixelColor(x, image.height() - 1), kBlack);
  }
  for (int y = 0; y < image.height(); ++y) {
    QCOMPARE(image.pixelColor(0, y), kBlack);
    QCOMPARE(image.pixelColor(image.width() - 1, y), kBlack);
  }
  // The bar, read on the first inner row, which the text does not reach.
  for (int x = inner.left(); x <= inner.right(); ++x) {
    QCOMPARE(image.pixelColor(x, inner.top()), x < barEnd ? kBlack : kWhite);
  }
  // The text: white on the bar, black off it, and nothing but black and white anywhere.
  QRect text;
  for (int y = inner.top(); y <= inner.bottom(); ++y) {
    for (int x = inner.left(); x <= inner.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      QVERIFY(pixel == kBlack || pixel == kWhite);
      if (pixel != (x < barEnd ? kBlack : kWhite)) {
        text |= QRect(x, y, 1, 1);
      }
    }
  }
  QVERIFY(!text.isEmpty());
  // Centred both ways: the glyphs' own bearings allow a pixel or two either side.
  QVERIFY2(qAbs(text.center().x() - inner.center().x()) <= 2,
           qPrintable(QString::number(text.center().x())));
  QVERIFY2(qAbs(text.center().y() - inner.center().y()) <= 2,
           qPrintable(QString::number(text.center().y())));

  // The same text drawn plainly, to show the gauge wrote "p%" and no other.
  const QString label = QString::number(progress) + QLatin1Char('%');
  QCOMPARE(text.width(), QFontMetrics(gauge.font()).boundingRect(label).width());
}

// A tool tip of the gauge's that shows already takes each new detail in place, and goes when the
// detail becomes empty; another control's tool tip is left as it is.
void ProgressGaugeTest::aShownToolTipFollowsTheDetail() {
  ProgressGauge gauge;
  Prepare(gauge);
  gauge.show();
  QVERIFY(QTest::qWaitForWindowExposed(&gauge));
  const QPoint inside = gauge.rect().center();
  const auto askForTip = [&] {
    QHelpEvent help(QEvent::ToolTip, inside, gauge.mapToGlobal(inside));
    QCoreApplication::sendEvent(&gauge, &help);
  };

  gauge.SetDetail(QStringLiteral("file 7 of 8"));
  askForTip();
  QTRY_VERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), QStringLiteral("file 7 of 8"));
  gauge.SetDetail(QStringLiteral("file 8 of 8 \u00B7 about 1 s left"));
  QVERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), QStringLiteral("file 8 of 8 \u00B7 about 1 s left"));
  gauge.SetDetail(QString());
  QTRY_VERIFY(!QToolTip::isVisible());
  QCOMPARE(gauge.toolTip(), QString());

  // Asked again, the gauge shows its new detail; another tip in its place is not the gauge's.
  gauge.SetDetail(QStringLiteral("file 1 of 2"));
  askForTip();
  QTRY_COMPARE(QToolTip::text(), QStringLiteral("file 1 of 2"));
  QToolTip::showText(gauge.mapToGlobal(inside), QStringLiteral("another control's"));
  gauge.SetDetail(QStringLiteral("file 2 of 2"));
  QCOMPARE(QToolTip::text(), QStringLiteral("another control's"));
  gauge.SetDetail(QString());
  QVERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), QStringLiteral("another control's"));
  QToolTip::hideText();
}

QTEST_MAIN(ProgressGaugeTest)
#include "ProgressGaugeTest.moc"
