/*
 * Keeps one libdeflate compressor from construction to destruction and runs each whole buffer
 * through it in a single call.
 */
#include "core/format/WholeBufferDeflater.h"

#include <libdeflate.h>

#include "core/base/Errors.h"

namespace tessor {

struct WholeBufferDeflater::State {
  libdeflate_compressor* compressor = nullptr;
};

WholeBufferDeflater::WholeBufferDeflater(int level) : m_state(std::make_unique<State>()) {
  m_state->compressor = libdeflate_alloc_compressor(level);
  // A throw here skips the destructor, but m_state still frees the State.
  if (m_state->compressor == nullptr) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
}

WholeBufferDeflater::~WholeBufferDeflater() {
  libdeflate_free_compressor(m_state->compressor);
}

std::size_t WholeBufferDeflater::Compress(const std::uint8_t* input, std::size_t size,
                                          std::uint8_t* output, std::size_t room) {
  const std::size_t produced =
      libdeflate_zlib_compress(m_state->compressor, input, size, output, room);
  // Zero cannot be a real length, since even an empty source's stream has a header and trailer.
  if (produced == 0) {
    // Only a room below the bound gives this.
    throw EStreamError("Compression failed (the output did not fit its buffer)");
  }
  return produced;
}

std::size_t WholeBufferBound(std::size_t size) noexcept {
  // With a null compressor libdeflate gives a bound that holds for any compressor.
  return libdeflate_zlib_compress_bound(nullptr, size);
}

std::string WholeBufferLibraryVersion() {
  return LIBDEFLATE_VERSION_STRING;
}

}  // namespace tessor
