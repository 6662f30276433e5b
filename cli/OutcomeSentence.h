#pragma once

#include <cstdint>
#include <string>

#include "core/packaging/BuildOutcome.h"

namespace tessor::cli {

// What a build that did not fully succeed tells the person at the terminal, on standard error,
// while standard output keeps the report for scripts: "3 of 20 files missing; package
// written", "failed: <what>; nothing written", "the project lists no files; nothing written".
// A failure whose message names no file is told with the file it concerns, and one whose message
// leaves out what the system said ("No space left on device") with those words. Empty for a
// complete build with every file found, and for an interrupted one (told apart).
std::string OutcomeSentence(const BuildOutcome& outcome, std::int32_t itemCount);

}  // namespace tessor::cli
