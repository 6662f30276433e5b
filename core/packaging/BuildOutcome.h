#pragma once

#include <cstdint>
#include <string>

namespace tessor {

// How one run of the builder ended. The report holds the same story for the user; front ends
// decide what to do next (an exit status, a message) from this, never from the report's text.
struct BuildOutcome {
  enum class Kind {
    kNotStarted,   // the list was empty: the two empty-list lines, nothing written
    kCancelled,    // the user cancelled the choice of package path: nothing written
    kCompleted,    // the package is in place; missingItems of its items had no file
    kFailed,       // one failure line ends the report (after the summary when autosave failed)
    kInterrupted,  // the front end asked to stop: previous package kept; no line added unless
                   // the stop asked for the stopped lines (PackageBuild::StopNotice)
  };

  Kind kind = Kind::kNotStarted;
  std::int32_t missingItems = 0;   // counted up to where the build ended
  std::int32_t recordsCopied = 0;  // taken from the previous package instead of deflated
  std::string failureLine;         // kFailed only
  std::string failureMessage;      // kFailed only: the failure's message, as in failureLine
  // kFailed only: the file the failure concerns when it came while one was read or written (the
  // item's source as opened, the package, or the autosaved project when the host names it), so
  // a message like "Stream read error" can be told with its file; empty otherwise.
  std::string failedFile;
  // kFailed only: what the system said of the failure ("No space left on device") when it said
  // anything; failureLine keeps its fixed text, so a front end tells this beside it.
  std::string failureCause;
  bool packageWritten = false;  // the package is in place (a failed autosave comes after)
  // kFailed and kInterrupted: the previous package was being overwritten in place when the
  // build ended, so it is left part-written rather than kept whole.
  bool previousPackageChanged = false;
};

}  // namespace tessor
