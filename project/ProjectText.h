#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessor {

// A project file is the list's paths in order, each followed by CR LF, with no header, no
// trailer and no conversion of the path bytes; an empty list is an empty text. A path holding
// CR or LF would come back as more than one path: WriteProjectFile refuses such a list.
std::string EncodeProjectText(const std::vector<std::string>& paths);

// The position (from 0) of the first path that a project file cannot keep, because a CR or an
// LF in it would end its line early; nullopt when the text would decode back to these paths.
std::optional<std::size_t> FirstUnstorablePath(const std::vector<std::string>& paths);

// Splits a project text into paths. A zero byte ends the text; CR LF, a lone CR and a lone LF
// each end one line (so LF CR ends two); nothing is trimmed, and a byte-order mark stays part of
// the first path. A last line without an ending is still a path.
std::vector<std::string> DecodeProjectText(std::string_view bytes);

// The part of a project text that DecodeProjectText reads: everything before its first zero byte.
std::string_view ProjectTextBeforeZero(std::string_view bytes);

// Decodes a text (one without zero bytes, see ProjectTextBeforeZero) a piece at a time, so a
// caller can look up between pieces: appends the paths of the lines that start at from or later
// but before `before`, each whole, and returns where the next line starts (bytes.size() once the
// text is done). from must be where a line starts: 0, or what the last piece returned. Pieces
// taken from 0 until the end give exactly what DecodeProjectText gives.
std::size_t DecodeProjectLines(std::string_view bytes, std::size_t from, std::size_t before,
                               std::vector<std::string>& paths);

// Calls line(begin, end) with the place in bytes of each line that starts at from or later but
// before `before`, as DecodeProjectLines takes them, and returns where the next line starts.
template <typename LineFound>
std::size_t ForEachProjectLine(std::string_view bytes, std::size_t from, std::size_t before,
                               LineFound&& line) {
  std::size_t cursor = from;
  while (cursor < bytes.size() && cursor < before) {
    std::size_t end = bytes.find_first_of("\r\n", cursor);
    if (end == std::string_view::npos) {
      end = bytes.size();
    }
    line(cursor, end);
    cursor = end;
    // CR then LF is one ending; LF then CR is two, so only an LF may follow a CR here.
    if (cursor < bytes.size() && bytes[cursor] == '\r') {
      ++cursor;
    }
    if (cursor < bytes.size() && bytes[cursor] == '\n') {
      ++cursor;
    }
  }
  return cursor;
}

}  // namespace tessor
