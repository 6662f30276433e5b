#pragma once

// zlib's stream type by its tag, so this header does not bring zlib's names to its includers.
struct z_stream_s;

namespace tessor {

// Points the stream's allocation functions at the one allocation door (core/Allocation.h), so
// that zlib's working memory is counted and its failures can be injected like any buffer's.
void UseZlibAllocation(z_stream_s& stream) noexcept;

}  // namespace tessor
