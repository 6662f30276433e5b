#pragma once

namespace tessor::cli {

inline constexpr int kExitOk = 0;
// The command ran but found something wrong: missing files, a damaged or differing package.
inline constexpr int kExitProblems = 1;
// The command could not do its work: wrong arguments, unreadable input, a failed build.
inline constexpr int kExitFailure = 2;
// Plus the signal's number, as shells report a program stopped by a signal (130 for Ctrl-C).
inline constexpr int kExitStoppedBySignal = 128;

}  // namespace tessor::cli
