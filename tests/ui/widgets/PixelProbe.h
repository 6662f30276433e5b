#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>

// Small readers of rendered images shared by the widget tests.
namespace tessor::ui::test {

inline QColor PixelAt(const QImage& image, int x, int y) {
  return image.pixelColor(x, y);
}

// The smallest rectangle inside `area` holding every pixel for which `isInk` is true, or an
// empty rectangle when there is none.
inline QRect InkBounds(const QImage& image, const QRect& area,
                       const std::function<bool(int x, int y, QColor)>& isInk) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (isInk(x, y, image.pixelColor(x, y))) {
        bounds |= QRect(x, y, 1, 1);
      }
    }
  }
  return bounds;
}

// Ink is anything that is not the given background colour.
inline QRect InkBounds(const QImage& image, const QRect& area, const QColor& background) {
  return InkBounds(image, area, [&](int, int, QColor c) { return c != background; });
}

// How many pixels inside `area` have exactly the given colour.
inline int CountColor(const QImage& image, const QRect& area, const QColor& color) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      count += image.pixelColor(x, y) == color ? 1 : 0;
    }
  }
  return count;
}

// A widget as it looks on screen, one image pixel per widget pixel.
inline QImage Render(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  widget.render(&image);
  return image;
}

}  // namespace tessor::ui::test
