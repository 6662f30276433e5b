#pragma once

#include <cstddef>
#include <cstdint>

#include "core/format/Compressor.h"

namespace tessor {

// The memory a record of a source of that size may need while it is made: the piece being read
// and the entry data, which never exceeds the source by more than a few bytes per 16 KiB, and
// for a source compressed whole the source itself; for a compressor that works in pieces, the
// pieces in flight.
std::size_t AheadBytesFor(std::uint64_t sizeBytes, Compressor compressor = Compressor::kZlib);

}  // namespace tessor
