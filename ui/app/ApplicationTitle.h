#pragma once

#include <QString>

namespace tessor::ui {

// The title error boxes carry: the program file's name up to its first ".", every character
// after the first in lower case ("Tessor-Pak-Editor.bin" gives "Tessor-pak-editor").
QString ApplicationTitle(const QString& programFileName);

}  // namespace tessor::ui
