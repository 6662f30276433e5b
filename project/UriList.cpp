/*
 * Turns a URI list into local paths in one pass: lines are taken off the front of the view,
 * comments and empty lines are passed over, and each remaining line is reduced to its still
 * escaped path before that path is percent-decoded. The order matters, since an escaped "?", "#"
 * or "/" must not act as a delimiter. A line that yields no usable path is dropped without an
 * error, so the result can be shorter than the list.
 */
#include "project/UriList.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace tessor {
namespace {

constexpr std::string_view kFileScheme = "file:";
constexpr std::string_view kLocalHost = "localhost";

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// Gives -1 for a character that is no hex digit, so callers test the sign before using the value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  const char lower = LowerAscii(c);
  if (lower >= 'a' && lower <= 'f') {
    return lower - 'a' + 10;
  }
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, a "/". Both digits are then passed over, so "%2541" becomes
      // "%41" and is not decoded a second time.
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// The still escaped path of a file URI on this machine, or nullopt for any other URI.
std::optional<std::string_view> LocalEscapedPath(std::string_view uri) {
  if (uri.size() < kFileScheme.size() ||
      !EqualIgnoringAsciiCase(uri.substr(0, kFileScheme.size()), kFileScheme)) {
    return std::nullopt;
  }
  std::string_view rest = uri.substr(kFileScheme.size());
  // An unescaped "?" or "#" ends the part that names the file wherever it stands, also
  // within the host.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t pathStart = rest.find('/');
    if (pathStart == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view host = rest.substr(0, pathStart);
    // All the text before the slash is compared, so "localhost:80" does not match and the URI is
    // skipped.
    if (!host.empty() && !EqualIgnoringAsciiCase(host, kLocalHost)) {
      return std::nullopt;
    }
    return rest.substr(pathStart);
  }
  if (rest.starts_with('/')) {
    return rest;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> LocalPathsFromUriList(std::string_view uriList) {
  std::vector<std::string> paths;
  while (!uriList.empty()) {
    const std::size_t end = uriList.find('\n');
    std::string_view line = uriList.substr(0, end);
    // Without an LF the rest becomes empty and the loop ends; npos + 1 would wrap to 0 and give
    // the same line again forever.
    uriList = end == std::string_view::npos ? std::string_view() : uriList.substr(end + 1);
    // Taken off the last line too, which a sender may leave without its LF.
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (const std::optional<std::string_view> escaped = LocalEscapedPath(line)) {
      std::string path = PercentDecoded(*escaped);
      if (path.find('\0') == std::string::npos) {
        paths.push_back(std::move(path));
      }
    }
  }
  return paths;
}

}  // namespace tessor
