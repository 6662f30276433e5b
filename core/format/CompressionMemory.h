#pragma once

namespace tessor {

// Sends libdeflate's working memory through the one allocation door (core/base/Allocation.h),
// so that it is counted and its failures can be injected like any buffer's. The allocator is
// the library's, for the whole process: a program calls this once, first thing in main(),
// before any compressor exists. zlib's streams are pointed there one by one (ZlibAllocation.h).
void RouteCompressionMemory() noexcept;

}  // namespace tessor
