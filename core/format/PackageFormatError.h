#pragma once

#include <cstdint>
#include <string>

#include "core/base/Errors.h"

namespace tessor {

// A package file that does not follow the layout. The message starts with the byte offset where
// the reading went wrong, so a damaged file can be looked at with a hex viewer.
class EPackageFormatError : public EReadError {
 public:
  EPackageFormatError(std::uint64_t offset, const std::string& message);
  const char* ClassName() const noexcept override { return "EPackageFormatError"; }
  std::uint64_t Offset() const noexcept { return m_offset; }
  // The message without the offset.
  const std::string& Detail() const noexcept { return m_detail; }

 private:
  std::uint64_t m_offset;
  std::string m_detail;
};

}  // namespace tessor
