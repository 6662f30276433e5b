/*
 * Turns the byte counts and elapsed time of a running build into one line of text.
 * BuildProgressText joins the parts, taking amounts from ByteAmount or ByteAmountOf and the
 * remaining time from TimeLeft and TimeLeftText. Amounts stay in integers, with UnitIndexFor
 * choosing the unit and TenthsIn doing the rounding. No state is kept between calls.
 */
#include "project/BuildProgressText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessor {
namespace {

// U+00B7 MIDDLE DOT between spaces, in UTF-8.
constexpr const char* kSeparator = " \xC2\xB7 ";

struct Unit {
  std::uint64_t bytes;
  const char* name;
};
// Must stay in ascending order: UnitIndexFor searches down from the last unit and steps up by one
// index.
constexpr std::array<Unit, 4> kUnits = {
    {{1, "B"}, {1'000, "kB"}, {1'000'000, "MB"}, {1'000'000'000, "GB"}}};

// Dividing by a tenth of the unit avoids multiplying bytes by ten, which could overflow. For 1 250
// bytes in kB a tenth is 100: 12 whole tenths, and the remainder 50 doubled reaches 100, giving
// 13. The unit must hold at least 10 bytes, or tenth is zero; callers therefore deal with "B"
// first.
std::uint64_t TenthsIn(std::uint64_t bytes, const Unit& unit) {
  const std::uint64_t tenth = unit.bytes / 10;
  return bytes / tenth + ((bytes % tenth) * 2 >= tenth ? 1 : 0);
}

// The largest unit not above bytes, or the next one up when rounding to a tenth would show
// 1000.0 (999 960 bytes are 1.0 MB, not 1000.0 kB).
std::size_t UnitIndexFor(std::uint64_t bytes) {
  std::size_t index = kUnits.size() - 1;
  while (index > 0 && bytes < kUnits[index].bytes) {
    --index;
  }
  // GB has no unit above it, so its figures may run past 1000.0.
  if (index > 0 && index + 1 < kUnits.size() && TenthsIn(bytes, kUnits[index]) >= 10'000) {
    ++index;
  }
  return index;
}

// bytes in unit, one decimal rounded half up ("1.2"); whole bytes without one.
std::string InUnit(std::uint64_t bytes, const Unit& unit) {
  if (unit.bytes == 1) {
    return std::to_string(bytes);
  }
  const std::uint64_t tenths = TenthsIn(bytes, unit);
  return std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10);
}

}  // namespace

std::string ByteAmount(std::uint64_t bytes) {
  const Unit& unit = kUnits[UnitIndexFor(bytes)];
  return InUnit(bytes, unit) + ' ' + unit.name;
}

std::string ByteAmountOf(std::uint64_t done, std::uint64_t total) {
  const Unit& unit = kUnits[UnitIndexFor(std::max(done, total))];
  return InUnit(done, unit) + " of " + InUnit(total, unit) + ' ' + unit.name;
}

std::optional<std::chrono::seconds> TimeLeft(std::uint64_t done, std::optional<std::uint64_t> total,
                                             std::chrono::nanoseconds elapsed) {
  // Zero done would divide by zero below, and done above the total would wrap the unsigned
  // subtraction.
  if (!total || done == 0 || done >= *total || elapsed < kLeastElapsedForEstimate) {
    return std::nullopt;
  }
  // In double: the product of a byte count and nanoseconds would overflow 64 bits.
  const double doneShare = static_cast<double>(done) / static_cast<double>(*total);
  if (doneShare * 100.0 < static_cast<double>(kLeastPercentForEstimate)) {
    return std::nullopt;
  }
  const double elapsedSeconds = std::chrono::duration<double>(elapsed).count();
  // 25 of 100 bytes done in 10 s leaves 10 * 75 / 25 = 30 s.
  const double leftSeconds =
      elapsedSeconds * static_cast<double>(*total - done) / static_cast<double>(done);
  return std::chrono::seconds(std::max<long long>(1, std::llround(leftSeconds)));
}

std::string TimeLeftText(std::chrono::seconds left) {
  const long long seconds = left.count();
  if (seconds < 60) {
    return "about " + std::to_string(seconds) + " s";
  }
  // Rounds half up: 89 s gives 1 min, 90 s gives 2. From 3 570 s the result is 60, which falls
  // through to the hours as "about 1 h".
  const long long minutes = (seconds + 30) / 60;
  if (minutes < 60) {
    return "about " + std::to_string(minutes) + " min";
  }
  const long long hours = minutes / 60;
  const long long restMinutes = minutes % 60;
  return "about " + std::to_string(hours) + " h" +
         (restMinutes == 0 ? std::string() : ' ' + std::to_string(restMinutes) + " min");
}

std::string BuildProgressText(const BuildBytes& bytes, std::chrono::nanoseconds elapsed) {
  if (bytes.ended || bytes.itemCount <= 0) {
    return {};
  }
  // item counts from 0 and may equal itemCount once the last one is finished; the cap then keeps
  // "file 10 of 10", and the item's own bytes are left out.
  const std::int32_t shownItem = std::min(bytes.item + 1, bytes.itemCount);
  std::string text = "file " + std::to_string(shownItem) + " of " + std::to_string(bytes.itemCount);
  if (bytes.item < bytes.itemCount) {
    text += kSeparator;
    text += bytes.itemTotal > 0 ? ByteAmountOf(bytes.itemDone, bytes.itemTotal)
                                : ByteAmount(bytes.itemDone);
  }
  text += kSeparator;
  text += bytes.buildTotal ? ByteAmountOf(bytes.buildDone, *bytes.buildTotal) + " in all"
                           : ByteAmount(bytes.buildDone) + " so far";
  if (const auto left = TimeLeft(bytes.buildDone, bytes.buildTotal, elapsed)) {
    text += kSeparator;
    text += TimeLeftText(*left) + " left";
  }
  return text;
}

}  // namespace tessor
