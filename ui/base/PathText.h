#pragma once

#include <QString>
#include <string>

namespace tessor::ui {

// Paths and report lines are bytes in the system's encoding everywhere below the window; they
// become text only to be shown, and text from the window becomes bytes as the file system
// would name it.
QString PathToQString(const std::string& path);
std::string QStringToPath(const QString& text);

}  // namespace tessor::ui
