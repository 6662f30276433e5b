// How the picture control draws its picture and fits itself to it.
#include <QTest>

#include "tests/ui/widgets/PixelProbe.h"
#include "ui/widgets/PictureControl.h"

using tessor::ui::PictureControl;
using tessor::ui::test::Render;

namespace {

// Every pixel a different colour, so a shift or a scale shows at once.
QPixmap Gradient(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      // For a 12 by 8 picture the products stay at or below 220 and 210, so the modulo changes
      // nothing and each pixel is unique. In wider pictures colours repeat, for instance at x =
      // 64, which is harmless where just the size is compared.
      image.setPixelColor(x, y, QColor((x * 20) % 256, (y * 30) % 256, 128));
    }
  }
  return QPixmap::fromImage(image);
}

const QSize kPictureSize(12, 8);

}  // namespace

class PictureControlTest : public QObject {
  Q_OBJECT

 private slots:
  void drawsPictureUnscaledFromTopLeft_data();
  void drawsPictureUnscaledFromTopLeft();
  void autoSizeFollowsPicture_data();
  void autoSizeFollowsPicture();
};

void PictureControlTest::drawsPictureUnscaledFromTopLeft_data() {
  QTest::addColumn<QSize>("controlSize");
  // Leaves columns 12 to 29 and rows 8 to 19 for the window colour.
  QTest::newRow("larger than the picture") << QSize(30, 20);
  QTest::newRow("same size") << kPictureSize;
  QTest::newRow("smaller: cut at the edges") << QSize(5, 3);
}

void PictureControlTest::drawsPictureUnscaledFromTopLeft() {
  QFETCH(QSize, controlSize);
  PictureControl control;
  const QPixmap picture = Gradient(kPictureSize);
  // The resize comes after this call, so the size under test holds whatever setting a picture does
  // to the control's size.
  control.SetPicture(picture);
  control.resize(controlSize);
  const QColor window = control.palette().color(QPalette::Window);

  // Render fills the image with magenta first, so a pixel the control leaves unpainted does not
  // pass for the window colour.
  const QImage image = Render(control);
  const QImage expected = picture.toImage();

  QCOMPARE(image.size(), controlSize);
  for (int y = 0; y < controlSize.height(); ++y) {
    for (int x = 0; x < controlSize.width(); ++x) {
      // In the 30 by 20 row, pixel 11,7 is the picture's last and 12,7 is already background; in
      // the 5 by 3 row this is true throughout.
      const bool onPicture = x < kPictureSize.width() && y < kPictureSize.height();
      const QColor want = onPicture ? expected.pixelColor(x, y) : window;
      QVERIFY2(image.pixelColor(x, y) == want,
               qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
    }
  }
  // The control must hand back the whole picture even when it could show just 5 by 3 of it.
  QCOMPARE(control.Picture().toImage(), expected);
}

void PictureControlTest::autoSizeFollowsPicture_data() {
  QTest::addColumn<bool>("onBeforePicture");
  QTest::addColumn<bool>("onAfterPicture");
  QTest::addColumn<QSize>("pictureSize");
  QTest::addColumn<QSize>("expected");
  // Must equal the size the test body gives the control before anything else, as the "size kept"
  // rows compare against it.
  const QSize start(50, 40);
  QTest::newRow("off: size kept") << false << false << QSize(12, 8) << start;
  QTest::newRow("on, then a picture") << true << false << QSize(12, 8) << QSize(12, 8);
  QTest::newRow("a picture, then on") << false << true << QSize(12, 8) << QSize(12, 8);
  QTest::newRow("on, larger picture") << true << false << QSize(185, 1024) << QSize(185, 1024);
  QTest::newRow("on, empty picture: size kept") << true << false << QSize() << start;
}

void PictureControlTest::autoSizeFollowsPicture() {
  QFETCH(bool, onBeforePicture);
  QFETCH(bool, onAfterPicture);
  QFETCH(QSize, pictureSize);
  QFETCH(QSize, expected);
  PictureControl control;
  control.resize(50, 40);

  control.SetAutoSize(onBeforePicture);
  // A default QSize is -1 by -1 and so not valid, which makes the last row pass a null pixmap.
  control.SetPicture(pictureSize.isValid() ? Gradient(pictureSize) : QPixmap());
  if (onAfterPicture) {
    control.SetAutoSize(true);
  }

  QCOMPARE(control.size(), expected);
  QCOMPARE(control.AutoSize(), onBeforePicture || onAfterPicture);
}

QTEST_MAIN(PictureControlTest)
#include "PictureControlTest.moc"
