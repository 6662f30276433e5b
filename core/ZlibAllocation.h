#pragma once

#include <zlib.h>

namespace tessor {

// Points the stream's allocation functions at the one allocation door (core/Allocation.h), so
// that zlib's working memory is counted and its failures can be injected like any buffer's.
void UseZlibAllocation(z_stream& stream) noexcept;

}  // namespace tessor
