#pragma once

#include <QIcon>
#include <array>

namespace tessor::ui {

// The sizes the application icon is drawn at, in pixels; ui/artwork/make_artwork.py draws each.
inline constexpr std::array<int, 7> kApplicationIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The application icon at every drawn size, so a task bar, a window title and a switcher each
// get a picture made for their size instead of a scaled one.
QIcon ApplicationIcon();

}  // namespace tessor::ui
