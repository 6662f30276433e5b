/*
 * Describes an opened package as label and text pairs, in display order, from its reader's header,
 * records and walk result.
 */
#include "project/PackageSummary.h"

#include "core/base/Hex.h"
#include "core/base/Md5.h"
#include "core/format/PackageFormat.h"

namespace tessor {
namespace {

// A build writes 0 for an option that is on and draws 1 to 16 for one that is off.
std::string OptionText(std::uint8_t flag) {
  const std::string value = " (flag " + std::to_string(flag) + ")";
  // Tested before the range below, which has no lower bound and would otherwise call the "on"
  // value off.
  if (flag == package::kOptionOn) {
    return "on" + value;
  }
  return (flag <= package::kOptionOffDraws ? "off" : "not a value a build writes") + value;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> PackageSummary(const PackageReader& reader) {
  const PackageHeader& header = reader.Header();
  const std::size_t records = reader.Records().size();
  std::string end = "clean: the last record ends where the file does";
  // When the walk broke, records holds only those reached before the break, so the "Entries" line
  // can show fewer records than the header counts; the two numbers are shown side by side, not
  // compared.
  if (reader.WalkProblem()) {
    end = "breaks after " + std::to_string(records) + " record(s), at " +
          reader.WalkProblem()->Text();
  }
  return {
      {"Password", OptionText(header.passwordFlag)},
      {"Cryptography", OptionText(header.cryptographyFlag)},
      {"Digest", HexOf(DigestBytes(header.digest))},
      {"Entries", std::to_string(records) + " record(s); the header counts " +
                      std::to_string(header.itemCount) + " item(s)"},
      {"File size", std::to_string(reader.FileSize()) + " bytes"},
      {"End", end},
  };
}

}  // namespace tessor
