#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tessor {

// The most a project file may hold: the list counts its entries in 32 bits, and a longer text
// would mostly be a file picked by mistake. A project piped in has the same bound.
inline constexpr std::uint64_t kLargestProjectBytes = std::numeric_limits<std::int32_t>::max();

// How far a load has come. Every byte is read once and decoded once, so a load is done when
// both counts reach fileSize (the size the file had when it was opened).
struct ProjectLoadProgress {
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesDecoded = 0;
  std::uint64_t fileSize = 0;
};

// How much of a load is done, in thousandths: reading and decoding count half each.
int ProjectLoadPermille(const ProjectLoadProgress& progress);
// One line on a load in progress, as the gauge's detail: "loading the project · 1.2 of 3.4 GB
// read · 0.5 of 3.4 GB decoded".
std::string ProjectLoadProgressText(const ProjectLoadProgress& progress);

// What a load that runs off the window's thread is watched by; both may be left empty.
struct ProjectLoadWatch {
  // Told after each step of some megabytes, on the loading thread.
  std::function<void(const ProjectLoadProgress&)> progress;
  // Looked at before each step; once set, the load gives up.
  const std::atomic<bool>* stop = nullptr;

  bool StopAsked() const noexcept { return stop != nullptr && stop->load(); }
};

// The reading half of ReadProjectFileWatched: the file's bytes, not yet split into paths, with
// progress counting what was read; nullopt when the watch's stop was set. Throws as it does.
std::optional<std::string> ReadProjectFileBytesWatched(const std::string& path,
                                                       const ProjectLoadWatch& watch,
                                                       ProjectLoadProgress& progress);

// ReadProjectFile in steps: nullopt when the watch's stop was set, with everything read so far
// given back. A file longer than kLargestProjectBytes is refused before a byte of it is read,
// with EReadError naming its full path, its size and the bound. Otherwise throws as
// ReadProjectFile does.
std::optional<std::vector<std::string>> ReadProjectFileWatched(const std::string& path,
                                                               const ProjectLoadWatch& watch);

}  // namespace tessor
