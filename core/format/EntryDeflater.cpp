#include "core/format/EntryDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/base/Errors.h"
#include "core/format/WholeBufferDeflater.h"
#include "core/format/ZlibAllocation.h"

namespace tessor {
namespace {

constexpr std::size_t kOutputPiece = 64 * 1024;

// The largest buffer of a source held whole, or of its output, that is kept for the next entry.
constexpr std::size_t kKeptWholeBufferBytes = std::size_t{4} << 20;

// Makes block hold at least size bytes, contents not kept; false, with block released, when
// the memory cannot be had.
bool EnsureRoom(ByteBlock& block, std::size_t& room, std::size_t size) {
  if (block && room >= size) {
    return true;
  }
  block.reset();
  room = 0;
  // One spare byte, so that an empty source still has a buffer.
  block.reset(static_cast<std::uint8_t*>(AllocateBytes(size + 1)));
  if (!block) {
    return false;
  }
  room = size + 1;
  return true;
}

void ReleaseIfLarge(ByteBlock& block, std::size_t& room) noexcept {
  if (room > kKeptWholeBufferBytes) {
    block.reset();
    room = 0;
  }
}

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

EntryDeflater::EntryDeflater(Compressor compressor)
    : m_compressor(compressor),
      m_method(MethodFor(compressor, 0)),
      m_stream(std::make_unique<Stream>()) {
  if (!m_method.wholeBuffer) {
    StartStream(m_method.level);
  }
}

EntryDeflater::~EntryDeflater() {
  if (m_initialised) {
    deflateEnd(&m_stream->z);
  }
}

void EntryDeflater::StartStream(int level) {
  if (m_initialised) {
    return;  // one compressor streams at one level only
  }
  if (!m_output) {
    m_output.reset(static_cast<std::uint8_t*>(AllocateBytes(kOutputPiece)));
    if (!m_output) {
      throw EOutOfMemory(kOutOfMemoryMessage);
    }
  }
  UseZlibAllocation(m_stream->z);
  const int result = deflateInit(&m_stream->z, level);
  if (result != Z_OK) {
    ThrowZlibFailure(result);
  }
  m_initialised = true;
}

std::uint64_t EntryDeflater::Produced() const noexcept {
  return m_method.wholeBuffer ? m_wholeProduced : m_stream->z.total_out;
}

std::uint64_t EntryDeflater::Consumed() const noexcept {
  return m_method.wholeBuffer ? m_wholeFilled : m_stream->z.total_in;
}

void EntryDeflater::Begin(std::uint64_t sourceSize) {
  // What the entry before left, if it ended early.
  ReleaseIfLarge(m_wholeInput, m_wholeInputRoom);
  ReleaseIfLarge(m_wholeOutput, m_wholeOutputRoom);
  m_method = MethodFor(m_compressor, sourceSize);
  m_wholeSize = 0;
  if (!m_method.wholeBuffer) {
    StartStream(m_method.level);
    deflateReset(&m_stream->z);
    return;
  }
  if (!m_whole) {
    m_whole = std::make_unique<WholeBufferDeflater>(m_method.level);
  }
  m_wholeFilled = 0;
  m_wholeProduced = 0;
  if (!EnsureRoom(m_wholeInput, m_wholeInputRoom, static_cast<std::size_t>(sourceSize))) {
    throw EStreamError(kStreamGrowthMessage);  // as a source that does not fit in memory
  }
  m_wholeSize = static_cast<std::size_t>(sourceSize);
}

std::uint8_t* EntryDeflater::WholeInputRoom() noexcept {
  return m_method.wholeBuffer && m_wholeInput ? m_wholeInput.get() + m_wholeFilled : nullptr;
}

void EntryDeflater::Feed(const std::uint8_t* input, std::size_t size, bool last, const Sink& sink) {
  if (m_method.wholeBuffer) {
    FeedWhole(input, size, last, sink);
  } else {
    FeedStream(input, size, last, sink);
  }
}

void EntryDeflater::FeedWhole(const std::uint8_t* input, std::size_t size, bool last,
                              const Sink& sink) {
  if (!m_wholeInput || size > m_wholeSize - m_wholeFilled) {
    throw EStreamError(kStreamGrowthMessage);
  }
  std::uint8_t* const place = m_wholeInput.get() + m_wholeFilled;
  if (input != place) {  // read elsewhere than WholeInputRoom
    std::memcpy(place, input, size);
  }
  m_wholeFilled += size;
  if (!last) {
    return;
  }
  const std::size_t room = WholeBufferBound(m_wholeFilled);
  if (!EnsureRoom(m_wholeOutput, m_wholeOutputRoom, room)) {
    ReleaseIfLarge(m_wholeInput, m_wholeInputRoom);
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  const std::size_t produced =
      m_whole->Compress(m_wholeInput.get(), m_wholeFilled, m_wholeOutput.get(), room);
  // A large source goes before the output is handed on, so a sink that keeps a copy never
  // holds it beside both buffers.
  ReleaseIfLarge(m_wholeInput, m_wholeInputRoom);
  // In one piece, so that a sink which keeps the stream can take it at its exact size.
  sink(m_wholeOutput.get(), produced);
  m_wholeProduced = produced;
  ReleaseIfLarge(m_wholeOutput, m_wholeOutputRoom);
}

void EntryDeflater::FeedStream(const std::uint8_t* input, std::size_t size, bool last,
                               const Sink& sink) {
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
