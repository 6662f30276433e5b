#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessor {

// Where extract puts a record named by its project line: the line's path components below the
// project's folder, to be recreated below the output folder. Only components that stay inside
// it are given: a name refused here is written by its number instead.
struct ExtractedEntryPath {
  std::vector<std::string> parts;  // folders, then the file's name; empty when refused
  std::string refusal;             // why, when refused: "climbs out of the folder with '..'"
};

// entry: the project line as written. A relative entry keeps its components; an absolute one
// is taken relative to the project's folder (projectFolder, made absolute against the working
// folder) when it lies below it. Empty and "." components are dropped. Refused: entries that
// are not valid UTF-8, hold a NUL byte, name no file (empty, or only "/" and "."), climb with
// "..", or lie outside the project's folder.
ExtractedEntryPath ExtractedPathOf(const std::string& entry, const std::string& projectFolder);

// The name of an entry written by its number: "00000.bin" for 0, five digits at least, so names
// sort in record order for the usual sizes.
std::string ExtractedName(std::size_t index);

}  // namespace tessor
