#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tessor {

// Creates or replaces the file with EncodeProjectText(paths). The previous file stays as it was
// unless the new text was written in full. Throws EFCreateError naming the full path (missing
// folder, no right to write, a folder as target, the file locked by another writer or reader,
// or a path holding CR or LF, named as "Entry <position from 1>" with its line breaks shown as
// \r and \n, refused before the file is touched) or EWriteError "Stream write error" (the text
// was not stored in full).
void WriteProjectFile(const std::string& path, const std::vector<std::string>& paths);

// Reads the whole file under a shared lock (a file being written is refused) and returns
// DecodeProjectText of its bytes. Throws EFOpenError naming the full path, EReadError (also for
// a file longer than a project may be, 2 GiB, refused before it is read), or EOutOfMemory.
std::vector<std::string> ReadProjectFile(const std::string& path);

// The file's bytes as ReadProjectFile reads them, not yet split into paths; throws as it does.
std::string ReadProjectFileText(const std::string& path);
// The stream's bytes as ReadProjectStream reads them, not yet split into paths; throws as it
// does.
std::string ReadProjectStreamText(std::istream& in);

// Reads a project text from a stream to its end (a project piped in) and returns
// DecodeProjectText of it. Throws EReadError when the stream fails or holds more than a project
// file may (2 GiB), EOutOfMemory.
std::vector<std::string> ReadProjectStream(std::istream& in);

}  // namespace tessor
