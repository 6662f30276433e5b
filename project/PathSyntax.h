#pragma once

#include <string_view>

namespace tessor {

// How a file system spells folders in a path, so the data folder and autosave rules are written
// once and hold for drive-letter paths as well as for the paths of this system.
struct PathSyntax {
  // Every character that ends a folder or drive part of a path.
  std::string_view separators;
  // The separator between two folder names; the one the data folder path is built with.
  char folderSeparator;

  bool IsSeparator(char c) const noexcept { return separators.find(c) != std::string_view::npos; }
};

// Drive-letter paths: "\" between folders, ":" after a drive letter.
inline constexpr PathSyntax kWindowsPathSyntax{"\\:", '\\'};
// The paths of this system: "/" alone; "\" and ":" are ordinary name characters.
inline constexpr PathSyntax kPosixPathSyntax{"/", '/'};

}  // namespace tessor
