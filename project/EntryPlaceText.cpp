/*
 * Builds the text for a row's place. The entry number comes from the row by subtracting the
 * missing files listed above it, since those get no entry.
 */
#include "project/EntryPlaceText.h"

namespace tessor {

std::string WithThousandsSeparators(std::int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string text = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Puts a comma where the digits still to come divide by three: in "4992" before the first 9.
    // The test for i > 0 prevents ",100,000".
    if (i > 0 && (digits.size() - i) % 3 == 0) {
      text += ',';
    }
    text += digits[i];
  }
  return text;
}

std::string EntryPlaceText(std::int32_t row, std::int32_t rowCount, bool missing,
                           std::optional<std::int32_t> missingAbove) {
  // U+00B7 MIDDLE DOT between the row and the entry.
  std::string text = "row " + WithThousandsSeparators(std::int64_t{row} + 1) + " of " +
                     WithThousandsSeparators(rowCount) + " \u00B7 ";
  if (missing) {
    return text + "missing on disk: no entry in the package";
  }
  if (!missingAbove) {
    return text + std::string(kStillCounting);
  }
  // Row 17 with one missing file above gives 17 + 1 - 1, entry 17.
  text +=
      "entry " + WithThousandsSeparators(std::int64_t{row} + 1 - *missingAbove) + " in the package";
  if (*missingAbove == 1) {
    text += " (1 listed file above it is missing)";
  } else if (*missingAbove > 1) {
    text += " (" + WithThousandsSeparators(*missingAbove) + " listed files above it are missing)";
  }
  return text;
}

}  // namespace tessor
