// Where the window starts on screens of every size.
#include <QTest>

#include "ui/app/WindowPlacement.h"

// Checks the window's starting position against hand-computed table rows. Each row gives the
// available area, window size and expected top-left corner; the test slot runs once per row.
class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void centredTopLeft_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("topLeft");
    // Half the spare room on each axis, rounded down: (1920 - 784) / 2 = 568 and (1040 - 527) / 2
    // = 256.5, so 256.
    QTest::newRow("room to spare")
        << QRect(0, 0, 1920, 1040) << QSize(784, 527) << QPoint(568, 256);
    QTest::newRow("second screen to the right")
        << QRect(1920, 0, 1280, 1024) << QSize(784, 527) << QPoint(2168, 248);
    QTest::newRow("panel at the top")
        << QRect(0, 32, 1280, 992) << QSize(784, 527) << QPoint(248, 264);
    // 1280 x 1024 at a scale factor of 2 is 640 x 512 to the window.
    QTest::newRow("scale 2 on 1280 x 1024")
        << QRect(0, 0, 640, 512) << QSize(784, 527) << QPoint(0, 0);
    // Each axis is limited separately: x still centres at 120, while y stays at the area's top,
    // 24.
    QTest::newRow("too tall only") << QRect(0, 24, 1024, 500) << QSize(784, 527) << QPoint(120, 24);
    QTest::newRow("screen left of the primary")
        << QRect(-800, 0, 800, 600) << QSize(784, 527) << QPoint(-792, 36);
  }

  void centredTopLeft() {
    QFETCH(QRect, available);
    QFETCH(QSize, window);
    QFETCH(QPoint, topLeft);
    QCOMPARE(tessor::ui::CentredTopLeft(available, window), topLeft);
  }
};

QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
