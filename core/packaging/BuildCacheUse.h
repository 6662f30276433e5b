#pragma once

#include <memory>
#include <vector>

#include "core/cache/CacheFolder.h"
#include "core/cache/PreviousPackage.h"
#include "core/cache/RecordCache.h"

namespace tessor {

// What a build with the record cache keeps: the package it may copy records from, and the place
// and source digest of every record it writes, for the next build.
struct BuildCacheUse {
  CacheFolder folder;
  std::unique_ptr<PreviousPackage> previous;
  std::vector<CachedRecord> written;
};

}  // namespace tessor
