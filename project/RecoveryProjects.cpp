#include "project/RecoveryProjects.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "core/base/Errors.h"
#include "project/ProjectEntries.h"
#include "project/ProjectFile.h"

namespace tessor {
namespace {

constexpr std::string_view kPrefix = "recovery-";
constexpr std::string_view kExtension = ".tpk";
// "YYYYMMDD-HHMMSS"
constexpr std::size_t kStampLength = 15;

struct RecoveryName {
  std::string stamp;
  int number = 1;
  std::string name;
};

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The stamp and number of a recovery project's name; nullopt for any other name.
std::optional<RecoveryName> ParseRecoveryName(const std::string& name) {
  std::string_view rest = name;
  if (!rest.starts_with(kPrefix) || !rest.ends_with(kExtension)) {
    return std::nullopt;
  }
  rest.remove_prefix(kPrefix.size());
  rest.remove_suffix(kExtension.size());
  if (rest.size() < kStampLength || !AllDigits(rest.substr(0, 8)) || rest[8] != '-' ||
      !AllDigits(rest.substr(9, 6))) {
    return std::nullopt;
  }
  RecoveryName parsed{std::string(rest.substr(0, kStampLength)), 1, name};
  rest.remove_prefix(kStampLength);
  if (rest.empty()) {
    return parsed;
  }
  if (rest.front() != '-' || !AllDigits(rest.substr(1)) || rest.size() > 10) {
    return std::nullopt;
  }
  parsed.number = std::stoi(std::string(rest.substr(1)));
  return parsed.number >= 2 ? std::optional(parsed) : std::nullopt;
}

std::vector<RecoveryName> RecoveryNamesIn(const std::string& folder) {
  std::vector<RecoveryName> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (auto parsed = ParseRecoveryName(entry.path().filename().string())) {
      names.push_back(std::move(*parsed));
    }
  }
  std::sort(names.begin(), names.end(), [](const RecoveryName& a, const RecoveryName& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
  });
  return names;
}

// Takes the first free name for localTime by creating it empty, so that windows closing in the
// same second (a desktop logging out stops them all at once) never pick the same one; the safe
// save then puts the list in its place.
std::string ClaimRecoveryName(const std::string& folder, const std::tm& localTime) {
  for (int number = 1;; ++number) {
    std::string path = folder + RecoveryProjectName(localTime, number);
    const int claim =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim >= 0) {
      ::close(claim);
      return path;
    }
    if (errno != EEXIST) {
      throw CannotCreateFile(path, errno);
    }
  }
}

}  // namespace

std::string RecoveryProjectName(const std::tm& localTime, int number) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", localTime.tm_year + 1900,
                localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour, localTime.tm_min,
                localTime.tm_sec);
  std::string name = std::string(kPrefix) + stamp;
  if (number >= 2) {
    name += "-" + std::to_string(number);
  }
  return name + std::string(kExtension);
}

std::string KeepRecoveryProject(const DataFolder& folder, const std::tm& localTime,
                                const std::vector<std::string>& entries,
                                const std::string& projectFolder, std::size_t keep) {
  folder.MakeReady();
  const std::string path = ClaimRecoveryName(folder.Path(), localTime);
  try {
    WriteProjectFile(path, AbsoluteEntries(entries, projectFolder));
  } catch (...) {
    ::unlink(path.c_str());
    throw;
  }

  const std::vector<RecoveryName> names = RecoveryNamesIn(folder.Path());
  for (std::size_t i = 0; i + keep < names.size(); ++i) {
    // A clock set back makes the new name sort first; it is kept all the same. One that cannot
    // be removed stays.
    if (folder.Path() + names[i].name != path) {
      ::unlink((folder.Path() + names[i].name).c_str());
    }
  }
  return path;
}

std::vector<std::string> RecoveryProjectsIn(const std::string& folder) {
  std::vector<std::string> paths;
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '/') {
    prefix += '/';
  }
  for (const RecoveryName& name : RecoveryNamesIn(folder)) {
    paths.push_back(prefix + name.name);
  }
  return paths;
}

}  // namespace tessor
