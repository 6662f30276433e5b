#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessor {

// What the place line says of an entry whose number is still being counted.
inline constexpr std::string_view kStillCounting = "entry in the package: counting...";

// value written with a comma between each group of three digits: 4,992 and 100,000.
std::string WithThousandsSeparators(std::int64_t value);

// The line of a file list row's tool tip that names its place in the list and in the package,
// where the engine knows entries by position: "row 18 of 4,992 · entry 17 in the package (1
// listed file above it is missing)". row counts from 0 here and from 1 in the text. A row whose
// own file is missing gets no entry; missingAbove unknown (still being counted) says so.
std::string EntryPlaceText(std::int32_t row, std::int32_t rowCount, bool missing,
                           std::optional<std::int32_t> missingAbove);

}  // namespace tessor
