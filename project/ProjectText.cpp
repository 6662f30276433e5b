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
  std::vector<std::string> paths;
  ForEachProjectLine(bytes, [&](std::size_t begin, std::size_t end) {
    paths.emplace_back(bytes.substr(begin, end - begin));
  });
  return paths;
}

}  // namespace tessor
