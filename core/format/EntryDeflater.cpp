#include "core/format/EntryDeflater.h"

#include <zlib.h>

#include <string>

#include "core/base/Errors.h"
#include "core/format/ZlibAllocation.h"

namespace tessor {
namespace {

constexpr int kCompressionLevel = 9;
constexpr std::size_t kOutputPiece = 64 * 1024;

[[noreturn]] void ThrowZlibFailure(int result) {
  if (result == Z_MEM_ERROR) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  throw EStreamError("Compression failed (zlib result " + std::to_string(result) + ")");
}

}  // namespace

struct EntryDeflater::Stream {
  z_stream z{};
};

EntryDeflater::EntryDeflater() : m_stream(std::make_unique<Stream>()) {
  m_output.reset(static_cast<std::uint8_t*>(AllocateBytes(kOutputPiece)));
  if (!m_output) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  UseZlibAllocation(m_stream->z);
  const int result = deflateInit(&m_stream->z, kCompressionLevel);
  if (result != Z_OK) {
    ThrowZlibFailure(result);
  }
  m_initialised = true;
}

EntryDeflater::~EntryDeflater() {
  if (m_initialised) {
    deflateEnd(&m_stream->z);
  }
}

std::uint64_t EntryDeflater::Produced() const noexcept {
  return m_stream->z.total_out;
}

std::uint64_t EntryDeflater::Consumed() const noexcept {
  return m_stream->z.total_in;
}

void EntryDeflater::Begin() {
  deflateReset(&m_stream->z);
}

void EntryDeflater::Feed(const std::uint8_t* input, std::size_t size, bool last, const Sink& sink) {
  // zlib counts input in 32-bit units; feed a large piece in parts.
  constexpr std::size_t kLargestFeed = 1u << 30;
  do {
    const std::size_t part = size < kLargestFeed ? size : kLargestFeed;
    const bool finish = last && part == size;
    // zlib takes a non-const pointer for its input but never writes through it.
    m_stream->z.next_in = const_cast<Bytef*>(input);
    m_stream->z.avail_in = static_cast<uInt>(part);
    int result = Z_OK;
    do {
      m_stream->z.next_out = m_output.get();
      m_stream->z.avail_out = static_cast<uInt>(kOutputPiece);
      result = deflate(&m_stream->z, finish ? Z_FINISH : Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
        ThrowZlibFailure(result);
      }
      const std::size_t produced = kOutputPiece - m_stream->z.avail_out;
      if (produced > 0) {
        sink(m_output.get(), produced);
      }
    } while (m_stream->z.avail_out == 0 || (finish && result != Z_STREAM_END));
    input += part;
    size -= part;
  } while (size > 0);
}

}  // namespace tessor
