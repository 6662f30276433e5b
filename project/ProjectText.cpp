#include "project/ProjectText.h"

#include <cstddef>

namespace tessor {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Every byte that ends a line when the text is read back.
constexpr const char* kLineEndBytes = "\r\n";

}  // namespace

std::string EncodeProjectText(const std::vector<std::string>& paths) {
  // Sized once up front: the whole text is written in a single write.
  std::size_t size = 0;
  for (const std::string& path : paths) {
    size += path.size() + kLineEnd.size();
  }
  std::string text;
  text.reserve(size);
  for (const std::string& path : paths) {
    text += path;
    text += kLineEnd;
  }
  return text;
}

std::optional<std::size_t> FirstUnstorablePath(const std::vector<std::string>& paths) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].find_first_of(kLineEndBytes) != std::string::npos) {
      return i;
    }
  }
  return std::nullopt;
}

std::vector<std::string> DecodeProjectText(std::string_view bytes) {
  bytes = ProjectTextBeforeZero(bytes);
  std::vector<std::string> paths;
  DecodeProjectLines(bytes, 0, bytes.size(), paths);
  return paths;
}

std::string_view ProjectTextBeforeZero(std::string_view bytes) {
  const std::size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

std::size_t DecodeProjectLines(std::string_view bytes, std::size_t from, std::size_t before,
                               std::vector<std::string>& paths) {
  // A line that starts before `before` is taken whole, so a piece always ends at a line's start.
  return ForEachProjectLine(bytes, from, before, [&](std::size_t begin, std::size_t end) {
    paths.emplace_back(bytes.substr(begin, end - begin));
  });
}

}  // namespace tessor
