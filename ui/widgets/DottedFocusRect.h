#pragma once

#include <QRect>

class QPainter;

namespace tessor::ui {

// The focus rectangle of the editor's lists: one-pixel lines of every other black pixel along
// the inside of rect. It is drawn here rather than by the style because styles differ: some
// draw no focus frame at all unless the focus came from the keyboard, and some draw it solid.
void DrawDottedFocusRect(QPainter* painter, const QRect& rect);

}  // namespace tessor::ui
