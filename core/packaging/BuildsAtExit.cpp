#include "core/packaging/BuildsAtExit.h"

#include <cstdlib>

#include "core/packaging/PackageBuild.h"

namespace tessor {

void AbandonBuildsAtExit() noexcept {
  // A program that cannot register it exits as it would without it.
  [[maybe_unused]] static const int registered = std::atexit([] { PackageBuild::AbandonAll(); });
}

}  // namespace tessor
