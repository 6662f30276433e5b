/*
 * Runs arbitrary bytes through decoding, encoding and a file list, and returns the first broken
 * rule as a sentence, or an empty string if all hold. The decoded paths link the steps: they are
 * checked against the raw bytes, encoded and decoded again, then loaded into a list of limited
 * room from which some are deleted.
 */
#include "tests/fuzz/ProjectTextProperties.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "core/base/Errors.h"
#include "project/FileList.h"
#include "project/ProjectText.h"

namespace tessor {

bool IsCanonicalProjectText(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) {
    return false;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
      return false;
    }
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
      return false;
    }
  }
  // Catches a last line without its end: "a" passes the loop but is not canonical.
  return bytes.empty() || bytes.ends_with("\r\n");
}

std::string ProjectTextProblem(std::string_view bytes, std::int32_t maxEntries) {
  const std::vector<std::string> paths = DecodeProjectText(bytes);

  // Decoding only cuts at the first zero byte and drops the line ends: every other byte lands
  // in a path, in order.
  const std::string_view text = bytes.substr(0, bytes.find('\0'));
  std::string kept;
  std::remove_copy_if(text.begin(), text.end(), std::back_inserter(kept),
                      [](char c) { return c == '\r' || c == '\n'; });
  std::string joined;
  for (const std::string& path : paths) {
    // The length is given because the zero byte would otherwise end the set.
    if (path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return "a path holds a CR, an LF or a zero byte";
    }
    joined += path;
  }
  if (joined != kept) {
    return "the paths are not the text's bytes without its line ends";
  }

  const std::string encoded = EncodeProjectText(paths);
  // Other texts may change: a lone LF need not come back as it was.
  if (IsCanonicalProjectText(bytes) && encoded != bytes) {
    return "a text in the written form does not encode back to itself";
  }
  if (DecodeProjectText(encoded) != paths) {
    return "decoding the encoded paths does not give them back";
  }

  FileList list(maxEntries);
  // A negative limit counts as no room.
  const std::size_t room = static_cast<std::size_t>(std::max(maxEntries, 0));
  const std::size_t fitting = std::min(paths.size(), room);
  bool ranOut = false;
  try {
    list.ReplacePaths(paths);
  } catch (const EOutOfResources&) {
    ranOut = true;
  }
  if (ranOut != (paths.size() > room)) {
    return ranOut ? "the list ran out of room with room to spare"
                  : "the list took more paths than its room";
  }
  // Holds after running out too: the paths that fit must stay loaded.
  const std::vector<std::string> loaded(paths.begin(), paths.begin() + fitting);
  if (list.Paths() != loaded) {
    return "the list does not hold the paths that fit, in order";
  }

  std::vector<std::string> evenOnes;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    if (list.IsChecked(i)) {
      return "a loaded entry is checked";
    }
    // Odd lengths get deleted: of "a", "bb" and "ccc" only "bb" stays.
    const bool odd = list.PathAt(i).size() % 2 == 1;
    list.SetChecked(i, odd);
    if (!odd) {
      evenOnes.push_back(list.PathAt(i));
    }
  }
  list.DeleteChecked();
  if (list.Paths() != evenOnes) {
    return "deleting the checked entries did not keep exactly the unchecked ones in order";
  }
  return {};
}

}  // namespace tessor
