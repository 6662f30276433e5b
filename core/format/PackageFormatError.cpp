/*
 * Puts the offset into the message once, while keeping both parts separately for callers.
 */
#include "core/format/PackageFormatError.h"

namespace tessor {

EPackageFormatError::EPackageFormatError(std::uint64_t offset, const std::string& message)
    : EReadError("offset " + std::to_string(offset) + ": " + message),
      m_offset(offset),
      m_detail(message) {}

}  // namespace tessor
