#pragma once

namespace tessor {

// Makes an exit that skips the destructors of the builds still alive (exit() called from a
// library, as the window's toolkit does when its display goes away) stop their threads and drop
// their temporary files, so that the program leaves nothing behind. It adds a handler to the
// whole process's exit, so a program's main() asks for it once, first thing; the core never
// does it on its own. Asking again changes nothing.
//
// Handlers run in the reverse order of their registration: one registered after this runs
// before the builds are abandoned.
void AbandonBuildsAtExit() noexcept;

}  // namespace tessor
