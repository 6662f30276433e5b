#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tessor {

// One thing a package check found wrong. The offset is the byte where it shows, for a look with
// a hex viewer; the record is the index of the record it concerns. A difference in counts has
// neither, a header field has no record.
struct VerificationProblem {
  std::optional<std::uint64_t> offset;
  std::optional<std::size_t> record;
  std::string message;

  // "offset <n>: <message>", or the message alone when there is no offset.
  std::string Text() const {
    return offset ? "offset " + std::to_string(*offset) + ": " + message : message;
  }

  bool operator==(const VerificationProblem&) const = default;
};

}  // namespace tessor
