#pragma once

#include <string>

namespace tessor {

// path made absolute against the working folder, with "." and ".." segments resolved as text
// (links are not followed): how messages name a file, and how a record cache names its package.
// path as given when the working folder cannot be known.
std::string LexicallyAbsolutePath(const std::string& path);

}  // namespace tessor
