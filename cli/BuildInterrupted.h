#pragma once

namespace tessor::cli {

// Thrown from the build host when the user pressed Ctrl-C. Deliberately not a std::exception:
// the builder turns those into a failure line and carries on, while this must unwind through
// it, so that the package writer drops its temporary file and the old package stays.
struct BuildInterrupted {};

}  // namespace tessor::cli
