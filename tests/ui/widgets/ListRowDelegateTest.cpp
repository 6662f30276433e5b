// Rows of the file list (with its check column) and of the report, painted by ListRowDelegate
// inside a real QListView and read back pixel by pixel.
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <memory>
#include <set>

#include "tests/ui/widgets/PixelProbe.h"
#include "ui/widgets/ListRowDelegate.h"

using tessor::ui::ListRowDelegate;
using tessor::ui::test::InkBounds;

namespace {

const QColor kSelectedFill(0xEE, 0xEE, 0xFF);
const QColor kSelectedText(0x00, 0x66, 0x66);
const QColor kRestFill(0xFF, 0xFF, 0xFF);
const QColor kFileListBackground(0xFD, 0xFD, 0xFD);
const QColor kFileListText(0x00, 0x00, 0x00);
const QColor kReportText(0x80, 0x40, 0x40);
const QColor kReportBackground(0xF0, 0xF0, 0xF0);  // the window colour of our palette
const QColor kFocus(0x00, 0x00, 0x00);

enum class List { Files, Report };

// Without antialiasing every text pixel has exactly the text colour.
QFont ListFont(List list, int pixelSize = 0) {
  QFont font(QStringLiteral("Carlito"));
  font.setPixelSize(pixelSize > 0 ? pixelSize : (list == List::Files ? 12 : 11));
  font.setBold(list == List::Files);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// Where the ink of `text` lies when its text cell's top-left corner is at (0, 0).
QRect InkOfText(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  QImage image(metrics.horizontalAdvance(text) + 40, metrics.height() + 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(10, 10 + metrics.ascent()), text);
  }
  return InkBounds(image, image.rect(), QColor(Qt::white)).translated(-10, -10);
}

// One of the editor's two lists as the window sets it up: no frame, fixed rows, one selected
// row at a time, its own background, font and text colour.
struct ListFixture {
  List m_list;
  QWidget m_window;
  QListView* m_view;
  QWidget* m_other;
  QAbstractItemModel* m_model = nullptr;
  QStandardItemModel m_items;

  ListFixture(List list, const QStringList& rows, QSize size, int fontPixels = 0)
      : m_list(list), m_view(new QListView(&m_window)), m_other(new QWidget(&m_window)) {
    for (const QString& row : rows) {
      auto* item = new QStandardItem(row);
      if (list == List::Files) {
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
      }
      m_items.appendRow(item);
    }
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, Background());
    palette.setColor(QPalette::Text, kFileListText);
    m_view->setPalette(palette);
    m_view->setFont(ListFont(list, fontPixels));
    m_view->setItemDelegate(list == List::Files
                                ? new ListRowDelegate(13, QColor(), true, m_view)
                                : new ListRowDelegate(16, kReportText, false, m_view));
    m_view->setGeometry(QRect(QPoint(0, 0), size));
    m_other->setFocusPolicy(Qt::StrongFocus);
    m_other->setGeometry(size.width(), 0, 10, 10);
    m_window.resize(size.width() + 10, size.height());
    SetModel(&m_items);
  }

  void SetModel(QAbstractItemModel* model) {
    m_model = model;
    m_view->setModel(model);
  }

  QColor Background() const {
    return m_list == List::Files ? kFileListBackground : kReportBackground;
  }
  QColor RestText() const { return m_list == List::Files ? kFileListText : kReportText; }
  int RowHeight() const { return m_list == List::Files ? 13 : 16; }
  int TextLeft() const {
    return m_list == List::Files ? ListRowDelegate::CheckColumnWidth(m_view) : 0;
  }

  // Shown with the keyboard focus beside the list, whether or not the platform activates it.
  bool Show() {
    m_other->setFocus();
    m_window.show();
    return QTest::qWaitForWindowExposed(&m_window) && !m_view->hasFocus();
  }

  bool Focus() {
    m_window.activateWindow();
    if (!QTest::qWaitForWindowActive(&m_window)) {
      return false;
    }
    m_view->setFocus();
    return m_view->hasFocus();
  }

  void Select(int row) {
    m_view->setCurrentIndex(m_model->index(row, 0));  // selects it as well
  }

  QImage Grab() {
    QCoreApplication::processEvents();
    return m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  QRect Row(int row) const { return m_view->visualRect(m_model->index(row, 0)); }
};

// How many pixels of the row's left edge (the left edge of the text part) are focus dots.
int FocusDots(const QImage& image, const QRect& row, int left) {
  return tessor::ui::test::CountColor(image, QRect(left, row.top(), 1, row.height()), kFocus);
}

}  // namespace

Q_DECLARE_METATYPE(List)

class ListRowDelegateTest : public QObject {
  Q_OBJECT

 private slots:
  void paintsRowColours_data();
  void paintsRowColours();
  void checkBoxTicksOnlyWhenChecked_data();
  void checkBoxTicksOnlyWhenChecked();
  void checkBoxFitsTheRow_data();
  void checkBoxFitsTheRow();
  void textHangsFromTheRowTop_data();
  void textHangsFromTheRowTop();
  void oneFocusRectangleFollowsTheFocus_data();
  void oneFocusRectangleFollowsTheFocus();
  void emptyListShowsOnlyItsBackground_data();
  void emptyListShowsOnlyItsBackground();
  void longTextIsCutAtTheViewsEdge_data();
  void longTextIsCutAtTheViewsEdge();
  void paintingReadsOnlyVisibleRows();
  void cutRowsShowTheirTextInAToolTip_data();
  void cutRowsShowTheirTextInAToolTip();
};

namespace {

void AddLists() {
  QTest::addColumn<List>("list");
  QTest::newRow("file list") << List::Files;
  QTest::newRow("report") << List::Report;
}

}  // namespace

void ListRowDelegateTest::paintsRowColours_data() {
  QTest::addColumn<List>("list");
  QTest::addColumn<bool>("selected");
  QTest::newRow("file list, selected") << List::Files << true;
  QTest::newRow("file list, at rest") << List::Files << false;
  QTest::newRow("report, selected") << List::Report << true;
  QTest::newRow("report, at rest") << List::Report << false;
}

void ListRowDelegateTest::paintsRowColours() {
  QFETCH(List, list);
  QFETCH(bool, selected);
  const QString text = QStringLiteral("alpha/Beta.tedf");
  ListFixture f(list, {QStringLiteral("first"), text, QStringLiteral("third")}, QSize(240, 60));
  QVERIFY(f.Show());
  f.Select(selected ? 1 : 2);
  const QColor fill = selected ? kSelectedFill : kRestFill;
  const QColor ink = selected ? kSelectedText : f.RestText();

  const QImage image = f.Grab();
  const QRect row = f.Row(1);
  const int textLeft = f.TextLeft();
  const QRect textPart(textLeft, row.top(), image.width() - textLeft, row.height());

  QCOMPARE(row.height(), f.RowHeight());
  if (list == List::Files) {
    // Both edges of the check column show the list's background, selected or not.
    for (int y = row.top(); y <= row.bottom(); ++y) {
      QCOMPARE(image.pixelColor(0, y), kFileListBackground);
      QCOMPARE(image.pixelColor(textLeft - 1, y), kFileListBackground);
    }
  }
  // The fill runs from the text part's left edge to the view's right edge, and the text part
  // holds nothing but fill and text.
  for (int y = row.top(); y <= row.bottom(); ++y) {
    QCOMPARE(image.pixelColor(textPart.left(), y), fill);
    QCOMPARE(image.pixelColor(textPart.right(), y), fill);
  }
  QCOMPARE(tessor::ui::test::CountColor(image, textPart, fill) +
               tessor::ui::test::CountColor(image, textPart, ink),
           textPart.width() * textPart.height());
  // The text sits 2 pixels in, its cell's top on the row's top.
  const QRect drawn = InkBounds(image, textPart, fill);
  const QRect expected = InkOfText(f.m_view->font(), text).translated(textLeft + 2, row.top());
  QCOMPARE(drawn, expected.intersected(textPart));
}

void ListRowDelegateTest::checkBoxTicksOnlyWhenChecked_data() {
  QTest::addColumn<bool>("selected");
  QTest::newRow("at rest") << false;
  QTest::newRow("selected") << true;
}

void ListRowDelegateTest::checkBoxTicksOnlyWhenChecked() {
  QFETCH(bool, selected);
  ListFixture f(List::Files,
                {QStringLiteral("unchecked"), QStringLiteral("partly"), QStringLiteral("checked")},
                QSize(200, 60));
  f.m_items.item(1)->setCheckState(Qt::PartiallyChecked);
  f.m_items.item(2)->setCheckState(Qt::Checked);
  QVERIFY(f.Show());
  if (selected) {
    f.m_view->selectAll();
  }

  const QImage image = f.Grab();
  const int width = f.TextLeft();
  auto column = [&](int row) { return image.copy(QRect(0, f.Row(row).top(), width, 13)); };
  const QImage unchecked = column(0);
  const QRect box = InkBounds(unchecked, unchecked.rect(), kFileListBackground);

  QVERIFY(!box.isEmpty());
  // Centred across the column, one spare pixel on each side.
  QCOMPARE(box.left(), width - 1 - box.right());
  QVERIFY(box.left() >= 1);
  // Only a full check mark is a tick.
  QCOMPARE(column(1), unchecked);
  QVERIFY(column(2) != unchecked);
  QCOMPARE(InkBounds(column(2), unchecked.rect(), kFileListBackground), box);
}

void ListRowDelegateTest::checkBoxFitsTheRow_data() {
  QTest::addColumn<qreal>("scale");
  QTest::newRow("96 dpi") << 1.0;
  QTest::newRow("scale 1.5") << 1.5;
  QTest::newRow("scale 2") << 2.0;
}

// Every edge of the box shows in the 13-pixel row: a box cut at the bottom is not symmetric,
// and boxes of successive rows would form a ladder.
void ListRowDelegateTest::checkBoxFitsTheRow() {
  QFETCH(qreal, scale);
  ListFixture f(List::Files, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                QSize(200, 60));
  QVERIFY(f.Show());
  QImage image((QSizeF(f.m_view->viewport()->size()) * scale).toSize(), QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::magenta);
  f.m_view->viewport()->render(&image);
  image.setDevicePixelRatio(1.0);

  const int width = qRound(f.TextLeft() * scale);
  QImage firstBox;
  for (int row = 0; row < 3; ++row) {
    // The whole device pixels every row has; a fraction left over may fall to either row.
    const QRect rowRect(0, qRound(f.Row(row).top() * scale), width, qFloor(13 * scale));
    const QImage column = image.copy(rowRect);
    const QRect box = InkBounds(column, column.rect(), kFileListBackground);
    QVERIFY(!box.isEmpty());
    QVERIFY2(qAbs(box.top() - (column.height() - 1 - box.bottom())) <= 1,
             qPrintable(QStringLiteral("box rows %1..%2 in %3")
                            .arg(box.top())
                            .arg(box.bottom())
                            .arg(column.height())));
    QVERIFY(qAbs(box.left() - (column.width() - 1 - box.right())) <= 1);
    const QImage boxImage = column.copy(box);
    QCOMPARE(boxImage.mirrored(false, true), boxImage);
    if (row == 0) {
      firstBox = boxImage;
    } else {
      QCOMPARE(boxImage, firstBox);
    }
  }
}

void ListRowDelegateTest::textHangsFromTheRowTop_data() {
  QTest::addColumn<List>("list");
  QTest::addColumn<int>("fontPixels");
  for (const List list : {List::Files, List::Report}) {
    const char* name = list == List::Files ? "file list" : "report";
    for (const int pixels : {8, 12, 24}) {
      QTest::addRow("%s, %d px", name, pixels) << list << pixels;
    }
  }
}

void ListRowDelegateTest::textHangsFromTheRowTop() {
  QFETCH(List, list);
  QFETCH(int, fontPixels);
  const QString text = QStringLiteral("Hg|");
  ListFixture f(list, {QStringLiteral("x"), text}, QSize(200, 80), fontPixels);
  QVERIFY(f.Show());

  const QImage image = f.Grab();
  const QRect row = f.Row(1);
  const QRect below(f.TextLeft(), row.top(), image.width() - f.TextLeft(),
                    image.height() - row.top());
  const QRect drawn = InkBounds(image, below, [&](int, int y, QColor c) {
    return c != (y <= row.bottom() ? kRestFill : f.Background());
  });

  // Fixed rows whatever the font.
  QCOMPARE(row.top(), f.RowHeight());
  QCOMPARE(row.height(), f.RowHeight());
  // Neither centred nor cut: a font taller than the row runs on below it.
  QCOMPARE(drawn, InkOfText(f.m_view->font(), text).translated(f.TextLeft() + 2, row.top()));
}

void ListRowDelegateTest::oneFocusRectangleFollowsTheFocus_data() {
  AddLists();
}

void ListRowDelegateTest::oneFocusRectangleFollowsTheFocus() {
  QFETCH(List, list);
  ListFixture f(list,
                {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                 QStringLiteral("four")},
                QSize(200, 80));
  QVERIFY(f.Show());
  QVERIFY(f.Focus());

  auto rowsWithFocus = [&] {
    const QImage image = f.Grab();
    QList<int> rows;
    for (int row = 0; row < 4; ++row) {
      const QRect rect = f.Row(row);
      const int dots = FocusDots(image, rect, f.TextLeft());
      if (dots > 0) {
        rows << row;
        // Dotted: every other pixel down the edge.
        if (dots != (rect.height() + 1) / 2) {
          rows << -dots;
        }
      }
    }
    return rows;
  };

  f.Select(1);
  QCOMPARE(rowsWithFocus(), QList<int>({1}));
  f.Select(3);
  QCOMPARE(rowsWithFocus(), QList<int>({3}));
  // The current row keeps its selection but loses its rectangle with the focus.
  f.m_other->setFocus();
  QVERIFY(!f.m_view->hasFocus());
  QCOMPARE(rowsWithFocus(), QList<int>());
}

void ListRowDelegateTest::emptyListShowsOnlyItsBackground_data() {
  AddLists();
}

void ListRowDelegateTest::emptyListShowsOnlyItsBackground() {
  QFETCH(List, list);
  ListFixture f(list, {}, QSize(120, 50));
  QVERIFY(f.Show());
  QVERIFY(f.Focus());

  const QImage image = f.Grab();

  QCOMPARE(tessor::ui::test::CountColor(image, image.rect(), f.Background()),
           image.width() * image.height());
}

void ListRowDelegateTest::longTextIsCutAtTheViewsEdge_data() {
  AddLists();
}

void ListRowDelegateTest::longTextIsCutAtTheViewsEdge() {
  QFETCH(List, list);
  const QString text = QStringLiteral("/home/user/game/data/textures/WWWWWWWWWWWWWWWWWWWWWW.tedf");
  ListFixture narrow(list, {text}, QSize(120, 30));
  ListFixture wide(list, {text}, QSize(600, 30));
  QVERIFY(narrow.Show());
  QVERIFY(wide.Show());

  const QImage narrowImage = narrow.Grab();
  const QImage wideImage = wide.Grab();
  const QRect row = narrow.Row(0).intersected(narrowImage.rect());

  // The narrow view shows exactly the left part of what the wide one shows: not elided, not
  // squeezed, just cut.
  QCOMPARE(narrowImage.copy(row), wideImage.copy(row));
  const QRect lastColumns(row.right() - 3, row.top(), 4, row.height());
  QVERIFY(!InkBounds(narrowImage, lastColumns, kRestFill).isEmpty());
}

namespace {

// A long list that notes which rows were asked for their text or mark.
class CountingModel : public QAbstractListModel {
 public:
  mutable std::set<int> m_rowsRead;

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 100000; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole) {
      m_rowsRead.insert(index.row());
      return QStringLiteral("file %1.tedf").arg(index.row());
    }
    if (role == Qt::CheckStateRole) {
      m_rowsRead.insert(index.row());
      return index.row() % 2 == 0 ? Qt::Checked : Qt::Unchecked;
    }
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
  }
};

}  // namespace

void ListRowDelegateTest::paintingReadsOnlyVisibleRows() {
  ListFixture f(List::Files, {}, QSize(200, 100));
  CountingModel model;
  f.SetModel(&model);
  QVERIFY(f.Show());
  model.m_rowsRead.clear();
  f.m_view->scrollTo(model.index(50000, 0), QAbstractItemView::PositionAtTop);

  const QImage image = f.Grab();
  const int visibleRows = (f.m_view->viewport()->height() + 12) / 13;

  QVERIFY(!model.m_rowsRead.empty());
  QVERIFY2(*model.m_rowsRead.begin() >= 50000,
           qPrintable(QString::number(*model.m_rowsRead.begin())));
  QVERIFY2(*model.m_rowsRead.rbegin() < 50000 + visibleRows,
           qPrintable(QString::number(*model.m_rowsRead.rbegin())));
  // And what was read is what shows.
  QCOMPARE(f.m_view->indexAt(QPoint(50, 1)).row(), 50000);
  QVERIFY(!InkBounds(image, QRect(f.TextLeft(), 0, 100, 13), kRestFill).isEmpty());
}

void ListRowDelegateTest::cutRowsShowTheirTextInAToolTip_data() {
  AddLists();
}

void ListRowDelegateTest::cutRowsShowTheirTextInAToolTip() {
  QFETCH(List, list);
  const QString longText = QStringLiteral("ERR: EFOpenError: ") + QString(60, QLatin1Char('x'));
  ListFixture f(list, {QStringLiteral("short"), longText}, QSize(200, 60));
  QVERIFY(f.Show());
  auto askAt = [&](int row) {
    const QPoint at = f.Row(row).center();
    QHelpEvent help(QEvent::ToolTip, at, f.m_view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.m_view->viewport(), &help);
  };
  askAt(1);
  QTRY_VERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), longText);
  askAt(0);
  QTRY_VERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(ListRowDelegateTest)
#include "ListRowDelegateTest.moc"
