#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tessor {

// One libdeflate compressor at a fixed level, kept for many entries: it writes one zlib stream
// (RFC 1950) of a whole buffer in one call. Its working memory comes through AllocateBytes, as
// zlib's does, once the program has called RouteCompressionMemory.
class WholeBufferDeflater {
 public:
  // Throws EOutOfMemory when the compressor cannot be had.
  explicit WholeBufferDeflater(int level);
  WholeBufferDeflater(const WholeBufferDeflater&) = delete;
  WholeBufferDeflater& operator=(const WholeBufferDeflater&) = delete;
  ~WholeBufferDeflater();

  // Compresses size bytes of input into output, which has room for WholeBufferBound(size)
  // bytes, and gives the length of the stream. Throws EStreamError should it not fit.
  std::size_t Compress(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                       std::size_t room);

 private:
  // libdeflate's compressor, kept out of this header so that libdeflate stays a private
  // dependency of the core.
  struct State;

  std::unique_ptr<State> m_state;
};

// The most bytes the zlib stream of size bytes can take at any level.
std::size_t WholeBufferBound(std::size_t size) noexcept;
// The version of libdeflate the program was built with.
std::string WholeBufferLibraryVersion();

}  // namespace tessor
