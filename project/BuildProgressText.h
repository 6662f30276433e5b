#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/packaging/BuildBytes.h"

namespace tessor {

// A byte count in SI units, one decimal past bytes: "512 B", "1.5 kB", "3.4 MB", "1200.0 GB".
std::string ByteAmount(std::uint64_t bytes);
// Part of a whole in the whole's unit: "1.2 of 3.4 GB", "0.0 of 2.0 MB", "512 of 900 B".
std::string ByteAmountOf(std::uint64_t done, std::uint64_t total);

// Below these the pace of a build says too little of its end to be told.
inline constexpr std::chrono::seconds kLeastElapsedForEstimate{2};
inline constexpr std::uint64_t kLeastPercentForEstimate = 1;

// The time left at the pace so far (bytes done over the time they took), once the build has run
// kLeastElapsedForEstimate and done kLeastPercentForEstimate of its bytes; nullopt before, and
// when the total is unknown or already reached. At least one second.
std::optional<std::chrono::seconds> TimeLeft(std::uint64_t done, std::optional<std::uint64_t> total,
                                             std::chrono::nanoseconds elapsed);
// "about 40 s", "about 3 min", "about 2 h 5 min": whole seconds up to a minute, then rounded
// to the minute.
std::string TimeLeftText(std::chrono::seconds left);

// One line on a build in progress, its parts between middle dots: "file 3 of 10 · 1.2 of 3.4 GB
// · 5.0 of 9.9 GB in all · about 40 s left", the bytes of the item in progress first, then those
// of the whole build ("5.0 GB so far" while its total is unknown), then the time left when it
// can be told. Empty once the build has ended.
std::string BuildProgressText(const BuildBytes& bytes, std::chrono::nanoseconds elapsed);

}  // namespace tessor
