/*
 * Fills a build's resources from the program policy, letting the caller's choices override it.
 */
#include "project/policy/PolicyBuildResources.h"

namespace tessor {

BuildResources BuildResourcesFor(const ProgramPolicy& policy, const BuildChoices& choices) {
  BuildResources resources;
  resources.workers = choices.workers.value_or(policy.workers);
  if (choices.recordCache) {
    resources.recordCacheFolder = policy.recordCacheFolder;
  }
  resources.spareFolder = policy.spareFolder;
  // Unlike value_or, the conditional reads the setting only when no compressor was chosen.
  resources.compressor = choices.compressor ? *choices.compressor : policy.CompressorSetting();
  return resources;
}

}  // namespace tessor
