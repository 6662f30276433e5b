#pragma once

#include <optional>

#include "core/format/Compressor.h"
#include "core/packaging/BuildResources.h"
#include "project/policy/ProgramPolicy.h"

namespace tessor {

// What a front end's own options change in the resources the policy gives a build.
struct BuildChoices {
  // Instead of the policy's workers (tessor-pak's --jobs).
  std::optional<unsigned> workers;
  // Instead of the compressor setting (tessor-pak's --compressor), which is then not read.
  std::optional<Compressor> compressor;
  // False: the build neither reads nor keeps a record cache (tessor-pak's --no-cache).
  bool recordCache = true;
};

// The resources a build may use under policy, as both programs give them: the policy's workers,
// record cache folder and spare folder, and the compressor of its setting, each unless choices
// says otherwise. Rebuilds then copy the records of unchanged files from the package they
// replace. Throws EFOpenError or EReadError when the compressor setting has to be read and
// cannot be (see ProgramPolicy::CompressorSetting).
BuildResources BuildResourcesFor(const ProgramPolicy& policy, const BuildChoices& choices = {});

}  // namespace tessor
