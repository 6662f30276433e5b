/*
 * Builds the fonts, panels, labels and picture controls of a layout placed in fixed pixels. Each
 * widget is created as a child of the parent passed in, which then deletes it, and carries an
 * object name by which it can be found. Both picture makers share one template, so they set up
 * their controls alike.
 */
#include "ui/layout/ControlFactory.h"

#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

#include "ui/widgets/FoldToggle.h"
#include "ui/widgets/PictureControl.h"

namespace tessor::ui {

QFont CalibriFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("Calibri"));
  // Replaces the single family set above; Carlito is used where Calibri is not installed.
  font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
  // A size in pixels, not points, keeps text in step with the pixel geometry whatever the screen's
  // DPI.
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QFont DefaultWindowFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Sans Serif")});
  font.setPixelSize(11);
  return font;
}

QWidget* MakePanel(QWidget* parent, const char* name, const QRect& geometry, QRgb colour) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setGeometry(geometry);
  QPalette palette = panel->palette();
  // QColor drops the alpha of a QRgb, so the panel is opaque.
  palette.setColor(QPalette::Window, QColor(colour));
  panel->setPalette(palette);
  // Without this a plain child widget does not paint its Window colour and the parent shows
  // through.
  panel->setAutoFillBackground(true);
  panel->setFocusPolicy(Qt::NoFocus);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                  const QFont& font, const QColor& colour) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setAutoFillBackground(false);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setFocusPolicy(Qt::NoFocus);
  // Widens the label when its text needs more room: a width of 50 with a hint of 72 becomes 72,
  // while the height stays as given. This must follow setFont, since the hint depends on the font.
  label->resize(std::max(geometry.width(), label->sizeHint().width()), geometry.height());
  return label;
}

namespace {

template <typename Picture>
Picture* MakePictureOf(QWidget* parent, const char* name, const QRect& geometry,
                       const char* artworkFile) {
  auto* picture = new Picture(parent);
  picture->setObjectName(QString::fromLatin1(name));
  picture->setGeometry(geometry);
  // A name that is not in the resources yields a null pixmap here, not an error.
  picture->SetPicture(QPixmap(QStringLiteral(":/artwork/") + QString::fromLatin1(artworkFile)));
  return picture;
}

}  // namespace

PictureControl* MakePicture(QWidget* parent, const char* name, const QRect& geometry,
                            const char* artworkFile) {
  return MakePictureOf<PictureControl>(parent, name, geometry, artworkFile);
}

FoldToggle* MakeFoldToggle(QWidget* parent, const char* name, const QRect& geometry,
                           const char* artworkFile, const QString& sectionTitle) {
  auto* toggle = MakePictureOf<FoldToggle>(parent, name, geometry, artworkFile);
  // Gives screen readers the section's title, which the artwork alone cannot supply.
  toggle->setAccessibleName(sectionTitle);
  return toggle;
}

}  // namespace tessor::ui
