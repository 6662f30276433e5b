#include "project/UndecodableNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/base/Hex.h"
#include "core/base/Utf8.h"

namespace tessor {

std::vector<std::string> UndecodableFileNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
  if (!directory) {
    return names;
  }
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string name = entry->d_name;
    if (IsValidUtf8(name)) {
      continue;
    }
    // A folder such a name leads into could not be shown either; a link is taken as what it
    // names, as the dialog does.
    struct stat info {};
    if (::stat((prefix + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      continue;
    }
    names.push_back(name);
  }
  // Byte order, as the file system spells the names, whatever the sign of char.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  return names;
}

std::string EscapedUndecodableName(std::string_view name) {
  std::string shown;
  for (std::size_t i = 0; i < name.size();) {
    if (name[i] == '\\') {
      shown += "\\\\";
      ++i;
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(name[i]);
    const std::size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(name, i);
    if (length == 0) {
      shown += "\\x" + HexOf(name.substr(i, 1));
      ++i;
      continue;
    }
    shown.append(name, i, length);
    i += length;
  }
  return shown;
}

}  // namespace tessor
