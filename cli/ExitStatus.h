#pragma once

namespace tessor::cli {

inline constexpr int kExitOk = 0;
// The command ran but found something wrong: missing files, a damaged or differing package.
inline constexpr int kExitProblems = 1;
// The command could not do its work: wrong arguments, unreadable input, a failed build.
inline constexpr int kExitFailure = 2;
// 128 + SIGINT, as shells report a program stopped by Ctrl-C.
inline constexpr int kExitInterrupted = 130;

}  // namespace tessor::cli
