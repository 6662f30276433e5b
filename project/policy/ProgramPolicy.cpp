#include "project/policy/ProgramPolicy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <thread>

#include "core/base/Errors.h"
#include "core/cache/CacheFolder.h"
#include "core/settings/CompressorSetting.h"
#include "core/settings/DefaultPassword.h"

namespace tessor {
namespace {

constexpr const char* kProgramLink = "/proc/self/exe";

// The running program's file. Throws EFOpenError when it cannot be read.
std::string ProgramFilePath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(kProgramLink, path.data(), path.size());
    if (length < 0) {
      throw CannotOpenFile(kProgramLink, errno);
    }
    // readlink does not say when it cut the name short; only a result with room to spare is whole.
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// $TMPDIR when set to an absolute path, else /tmp.
std::string SpareFolderFrom(const char* tmpdir) {
  return tmpdir != nullptr && tmpdir[0] == '/' ? std::string(tmpdir) : std::string("/tmp");
}

}  // namespace

std::string ProgramPolicy::DefaultPassword() const {
  return defaultPasswordFile ? ReadDefaultPasswordFile(*defaultPasswordFile) : std::string();
}

Compressor ProgramPolicy::CompressorSetting() const {
  return compressorSettingFile ? ReadCompressorSettingFile(*compressorSettingFile)
                               : Compressor::kZlib;
}

ProgramPolicy ResolveProgramPolicy(const ProgramEnvironment& environment) {
  ProgramPolicy policy(
      ResolveDataFolder(environment.programPath, environment.xdgDataHome, environment.home));
  policy.workers = std::max(1u, environment.cores);
  policy.recordCacheFolder = CacheFolder::DefaultPath(environment.xdgCacheHome, environment.home);
  policy.defaultPasswordFile = DefaultPasswordPath(environment.xdgConfigHome, environment.home);
  policy.compressorSettingFile = CompressorSettingPath(environment.xdgConfigHome, environment.home);
  policy.spareFolder = SpareFolderFrom(environment.tmpdir);
  return policy;
}

ProgramPolicy ResolveProgramPolicy() {
  ProgramEnvironment environment;
  try {
    environment.programPath = ProgramFilePath();
  } catch (const EFOpenError&) {
    // Without /proc the program cannot know its folder; the per-user folder serves.
  }
  environment.home = std::getenv("HOME");
  environment.xdgDataHome = std::getenv("XDG_DATA_HOME");
  environment.xdgCacheHome = std::getenv("XDG_CACHE_HOME");
  environment.xdgConfigHome = std::getenv("XDG_CONFIG_HOME");
  environment.tmpdir = std::getenv("TMPDIR");
  environment.cores = std::thread::hardware_concurrency();
  return ResolveProgramPolicy(environment);
}

}  // namespace tessor
