// How the command label draws its border, background and caption.
#include <QTest>

#include "tests/ui/widgets/PixelProbe.h"
#include "ui/widgets/CommandLabel.h"

using tessor::ui::CommandLabel;
using tessor::ui::test::InkBounds;
using tessor::ui::test::Render;

namespace {

// The border, the two backgrounds and the caption colours in the data rows all differ, so a
// pixel's colour alone tells which part of the label it belongs to.
const QColor kBorder(0x00, 0x00, 0x00);
const QColor kRest(0xEE, 0xEE, 0xEE);
const QColor kLit(0xFF, 0xFF, 0xFF);

// Without antialiasing every caption pixel has exactly the text colour.
QFont CrispFont() {
  QFont font(QStringLiteral("Carlito"));
  font.setPixelSize(12);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// Sets all that the tests vary or depend on: caption, background, font, text colour and size. The
// text colour goes in through the palette's WindowText role.
void Prepare(CommandLabel& label, const QString& caption, const QColor& color,
             const QColor& textColor, QSize size) {
  label.SetCaption(caption);
  label.SetColor(color);
  label.setFont(CrispFont());
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, textColor);
  label.setPalette(palette);
  label.resize(size);
}

// Checks the outermost row and column on all four sides, corners included. An empty image would
// pass, since neither loop would run.
bool BorderIs(const QImage& image, const QColor& color) {
  const QRect r = image.rect();
  for (int x = r.left(); x <= r.right(); ++x) {
    if (image.pixelColor(x, r.top()) != color || image.pixelColor(x, r.bottom()) != color) {
      return false;
    }
  }
  for (int y = r.top(); y <= r.bottom(); ++y) {
    if (image.pixelColor(r.left(), y) != color || image.pixelColor(r.right(), y) != color) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Renders labels to images and judges them by pixel colour. Prepare fixes the look, Render yields
// the image, and the tests then check the border ring and the area inside it separately.
class CommandLabelTest : public QObject {
  Q_OBJECT

 private slots:
  void drawsBorderBackgroundAndCaption_data();
  void drawsBorderBackgroundAndCaption();
  void captionKeepsToTheLeft();
  void colourChangesOnlyTheBackground();
};

void CommandLabelTest::drawsBorderBackgroundAndCaption_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QColor>("color");
  QTest::addColumn<QColor>("textColor");
  QTest::newRow("label at rest") << " add file" << kRest << QColor(0x40, 0x40, 0x40);
  QTest::newRow("label under the pointer") << " add file" << kLit << QColor(0x40, 0x40, 0x40);
  QTest::newRow("red caption") << "Wg" << kRest << QColor(0xC0, 0x00, 0x00);
  QTest::newRow("no caption") << "" << kLit << QColor(0x40, 0x40, 0x40);
}

void CommandLabelTest::drawsBorderBackgroundAndCaption() {
  QFETCH(QString, caption);
  QFETCH(QColor, color);
  QFETCH(QColor, textColor);
  CommandLabel label;
  Prepare(label, caption, color, textColor, QSize(90, 19));

  const QImage image = Render(label);
  // Leaves out the one-pixel border: a 90 x 19 image has 88 x 17 pixels inside.
  const QRect inside = image.rect().adjusted(1, 1, -1, -1);
  const QRect ink = InkBounds(image, inside, color);

  QVERIFY(BorderIs(image, kBorder));
  QCOMPARE(ink.isEmpty(), caption.isEmpty());
  // The two counts fill the area only if no third colour occurs inside, which is why the font must
  // not be antialiased. For 88 x 17 they must add up to 1496.
  QCOMPARE(tessor::ui::test::CountColor(image, inside, color) +
               tessor::ui::test::CountColor(image, inside, textColor),
           inside.width() * inside.height());
  if (!ink.isEmpty()) {
    // Drawn from the top: the caption's ink lies no lower than where a text cell at the top
    // of the inside puts it.
    const QFontMetrics metrics(label.font());
    // QRect::bottom() is the last row within the rectangle, so this bound allows one row more than
    // a cell of that height starting at the top.
    QVERIFY2(ink.bottom() <= inside.top() + metrics.height(),
             qPrintable(QString::number(ink.bottom())));
  }
}

// Draws the same caption at widths 40 and 160. Centring would move the ink by about 60 pixels and
// right alignment by 120, so equal bounds show that the width has no influence.
void CommandLabelTest::captionKeepsToTheLeft() {
  CommandLabel narrow;
  CommandLabel wide;
  Prepare(narrow, QStringLiteral("Wg"), kRest, Qt::black, QSize(40, 19));
  Prepare(wide, QStringLiteral("Wg"), kRest, Qt::black, QSize(160, 19));

  const QImage narrowImage = Render(narrow);
  const QImage wideImage = Render(wide);
  const QRect narrowInk = InkBounds(narrowImage, narrowImage.rect().adjusted(1, 1, -1, -1), kRest);
  const QRect wideInk = InkBounds(wideImage, wideImage.rect().adjusted(1, 1, -1, -1), kRest);

  // Without this check, two labels that drew no caption would compare equal below.
  QVERIFY(!narrowInk.isEmpty());
  QCOMPARE(wideInk, narrowInk);
  // Equal bounds alone would also allow a fixed large indent; this limits it to the border pixel
  // plus the width of one space.
  QVERIFY(narrowInk.left() <= 1 + QFontMetrics(narrow.font()).horizontalAdvance(QLatin1Char(' ')));
}

void CommandLabelTest::colourChangesOnlyTheBackground() {
  CommandLabel label;
  Prepare(label, QStringLiteral(" add file"), kRest, Qt::black, QSize(90, 19));
  const QFont font = label.font();
  const QImage atRest = Render(label);

  // Nothing else changes between the two renderings, so any differing pixel comes from the colour.
  label.SetColor(kLit);
  const QImage lit = Render(label);

  QCOMPARE(label.Color(), kLit);
  QCOMPARE(label.Caption(), QStringLiteral(" add file"));
  QCOMPARE(label.font(), font);
  QVERIFY(BorderIs(lit, kBorder));
  int changed = 0;
  for (int y = 0; y < atRest.height(); ++y) {
    for (int x = 0; x < atRest.width(); ++x) {
      const QColor before = atRest.pixelColor(x, y);
      const QColor after = lit.pixelColor(x, y);
      // Border and caption are black here, so a pixel in the resting colour is background and must
      // turn lit; every other pixel must stay as it was.
      if (before == kRest) {
        QCOMPARE(after, kLit);
        ++changed;
      } else {
        QCOMPARE(after, before);
      }
    }
  }
  // Makes sure the loop met some background; otherwise the first branch would never have been
  // tested.
  QVERIFY(changed > 0);
}

QTEST_MAIN(CommandLabelTest)
#include "CommandLabelTest.moc"
