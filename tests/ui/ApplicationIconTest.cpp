// The application icon: a picture drawn for each size, with a transparent background, and the
// window showing it.
#include "ui/app/ApplicationIcon.h"

#include <QImage>
#include <QTest>

#include "tests/ui/WindowFixture.h"

class ApplicationIconTest : public QObject {
  Q_OBJECT

 private slots:
  void everySizeIsDrawnWithTransparency_data() {
    QTest::addColumn<int>("size");
    for (const int size : tessor::ui::kApplicationIconSizes) {
      QTest::newRow(qPrintable(QString::number(size))) << size;
    }
  }
  void everySizeIsDrawnWithTransparency() {
    QFETCH(int, size);
    const QImage picture(QStringLiteral(":/artwork/app_icon_%1.png").arg(size));
    QCOMPARE(picture.size(), QSize(size, size));
    QVERIFY(picture.hasAlphaChannel());
    // The corners are outside the parcel's rounded outline; its middle is solid.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)}) {
      QCOMPARE(qAlpha(picture.pixel(corner)), 0);
    }
    QCOMPARE(qAlpha(picture.pixel(size / 2, size / 2)), 255);
  }

  // At each size the window's icon is the picture drawn for that size, not another one scaled.
  void theWindowShowsThePictureDrawnForEachSize() {
    tessor::ui::test::WindowFixture window;
    const QIcon icon = window.form.windowIcon();
    // Compared premultiplied, as a pixmap keeps them: the soft edges' colours lose precision there.
    for (const int size : tessor::ui::kApplicationIconSizes) {
      const QImage drawn = QImage(QStringLiteral(":/artwork/app_icon_%1.png").arg(size))
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      const QImage shown = icon.pixmap(QSize(size, size), 1.0)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QVERIFY2(shown == drawn, qPrintable(QString::number(size)));
    }
  }
};

QTEST_MAIN(ApplicationIconTest)
#include "ApplicationIconTest.moc"
