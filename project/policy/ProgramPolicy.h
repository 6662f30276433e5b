#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/format/Compressor.h"
#include "project/policy/DataFolder.h"

namespace tessor {

// What a program run may use and where it keeps things. Each program's main() decides it once
// from the environment and hands it down, so nothing below main() reads the environment and
// tests pass their own.
struct ProgramPolicy {
  // A policy always names its data folder; the rest starts as one worker, no record cache and
  // no default password setting.
  explicit ProgramPolicy(DataFolder folder) : dataFolder(std::move(folder)) {}

  // Where " load project" starts and autosave writes.
  DataFolder dataFolder;
  // How many threads a build compresses on (tessor-pak's --jobs chooses another number).
  unsigned workers = 1;
  // The folder of record caches; unset, builds neither read nor keep one.
  std::optional<std::string> recordCacheFolder;
  // The file of the default password setting; unset, the setting is empty.
  std::optional<std::string> defaultPasswordFile;
  // The file of the compressor setting; unset, builds use zlib.
  std::optional<std::string> compressorSettingFile;
  // Where a package that must be written in place is built first; unset, it is written in
  // place directly.
  std::optional<std::string> spareFolder;

  // The default password setting, read from defaultPasswordFile as ReadDefaultPasswordFile
  // reads it; empty without a file. Throws EFOpenError, EReadError.
  std::string DefaultPassword() const;
  // The compressor setting, read from compressorSettingFile as ReadCompressorSettingFile reads
  // it; zlib without a file. Throws EFOpenError, EReadError.
  Compressor CompressorSetting() const;
};

// What a policy is decided from, as the process finds it. Each variable is nullptr when unset.
struct ProgramEnvironment {
  // The running program's file; nullopt when it cannot be known.
  std::optional<std::string> programPath;
  const char* home = nullptr;
  const char* xdgDataHome = nullptr;
  const char* xdgCacheHome = nullptr;
  const char* xdgConfigHome = nullptr;
  const char* tmpdir = nullptr;
  // The machine's hardware threads; 0 when unknown.
  unsigned cores = 0;
};

// The policy for that environment: the data folder by ResolveDataFolder, one worker per core
// (at least one), the record caches in CacheFolder::DefaultPath, the default password at
// DefaultPasswordPath, the compressor setting at CompressorSettingPath, the spare folder $TMPDIR or
// /tmp. Makes no folder.
ProgramPolicy ResolveProgramPolicy(const ProgramEnvironment& environment);
// The policy for this process: its program file (/proc/self/exe), environment and machine.
// Each main() calls it once; nothing else does.
ProgramPolicy ResolveProgramPolicy();

}  // namespace tessor
