#pragma once

#include <QApplication>
#include <memory>
#include <optional>
#include <string>

namespace tessor::ui {

// The exit status when there is no display to open the window on.
inline constexpr int kExitNoDisplay = 1;

// The line to print instead of trying to open the window, when the environment names no display
// at all (a server, a plain ssh session): nullopt when DISPLAY or WAYLAND_DISPLAY is set, or
// QT_QPA_PLATFORM picks a platform. Takes the three variables' values (null when unset).
std::optional<std::string> NoDisplayMessage(const char* display, const char* waylandDisplay,
                                            const char* platform);

// Makes the editor's QApplication, or says in one line on standard error why there is no
// display and returns null. Qt is given the program's name alone, so none of the user's
// arguments is ever taken as one of Qt's own options (-platform, -reverse, ...). While the
// application is made, Qt's messages are held back: a platform that cannot be opened after all
// (an X server that does not answer, a missing plugin) then ends the program with one line
// naming what Qt reported and kExitNoDisplay, instead of Qt's abort and its advice on plugins.
std::unique_ptr<QApplication> OpenEditorApplication(char* programName);

}  // namespace tessor::ui
