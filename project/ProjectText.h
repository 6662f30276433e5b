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

// Calls line(begin, end) with the place in bytes of each path DecodeProjectText would give, in
// order.
template <typename LineFound>
void ForEachProjectLine(std::string_view bytes, LineFound&& line) {
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string_view::npos) {
    bytes = bytes.substr(0, zero);
  }
  std::size_t cursor = 0;
  while (cursor < bytes.size()) {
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
}

}  // namespace tessor
