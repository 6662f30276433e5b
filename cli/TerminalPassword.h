#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace tessor::cli {

// Reads a password typed at the terminal on descriptor, as a login prompt does: "Password: " on
// prompt, the terminal's echo off while the line is typed and restored on every way out (a stop
// signal included), then a line end, since the Enter key was not echoed. stopSignal tells which
// stop signal arrived (0: none); one that arrives while the user types ends the wait at once.
//
// Returns the line without its end, or nullopt when a stop signal arrived first. Throws
// EReadError when the input ends before any character (Ctrl-D on an empty line), when the line
// is longer than kMaxPasswordSourceBytes, or on a read error.
std::optional<std::string> ReadPasswordFromTerminal(int descriptor, std::ostream& prompt,
                                                    const std::function<int()>& stopSignal);

}  // namespace tessor::cli
