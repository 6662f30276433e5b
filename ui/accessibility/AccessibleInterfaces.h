#pragma once

namespace tessor::ui {

// Gives the window's own controls the accessible interfaces that screen readers need: command
// labels as push buttons, fold toggles as toggles of their sections, the gauge as a progress bar
// with a value, the password box as a password text, and a top-level window made of a plain
// QWidget as a window (Qt would show it as an anonymous filler). Call once before the first
// window is made; later calls do nothing.
void InstallAccessibleInterfaces();

}  // namespace tessor::ui
