#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessor {

// The window's toolkit holds names as Unicode text and leaves out of its listings every name
// that is not valid UTF-8, as no text could name that file again. Such files are still files a
// list may hold: these find them by their bytes and show them so that each can be told apart.

// The names of the entries of folder that are not folders and whose names are not valid UTF-8,
// in byte order; none when the folder cannot be read.
std::vector<std::string> UndecodableFileNamesIn(const std::string& folder);

// name as one line of valid UTF-8: its valid characters as they are, every other byte as
// "\xNN" (two lower-case hex digits) and a backslash doubled, so that two names never look
// alike.
std::string EscapedUndecodableName(std::string_view name);

}  // namespace tessor
