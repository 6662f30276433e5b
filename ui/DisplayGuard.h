#pragma once

#include <optional>
#include <string>

namespace tessor::ui {

// The line to print instead of trying to open the window, when the environment names no display
// at all (a server, a plain ssh session): nullopt when DISPLAY or WAYLAND_DISPLAY is set, or
// QT_QPA_PLATFORM picks a platform. Takes the three variables' values (null when unset).
std::optional<std::string> NoDisplayMessage(const char* display, const char* waylandDisplay,
                                            const char* platform);

// Held while QApplication is made. Qt's messages are kept back meanwhile; when the platform
// cannot be opened after all (an X server that does not answer, a platform plugin that is not
// there), the program ends with one line naming what Qt reported and status kExitNoDisplay,
// instead of Qt's abort and its advice on plugins. Once the guard goes, the kept messages are
// printed as Qt would have printed them and Qt's own handler is back.
class DisplayGuard {
 public:
  static constexpr int kExitNoDisplay = 1;

  DisplayGuard();
  DisplayGuard(const DisplayGuard&) = delete;
  DisplayGuard& operator=(const DisplayGuard&) = delete;
  ~DisplayGuard();
};

}  // namespace tessor::ui
