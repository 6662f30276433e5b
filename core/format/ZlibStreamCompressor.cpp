/*
 * Deflates a record's bytes into one zlib stream and passes the result on in pieces of at most 64
 * KiB. Take feeds input and Finish ends the stream, both through Deflate, which reuses one
 * z_stream and one output piece, so an object serves one record at a time. Begin must come before
 * each further record, because a stream ended with Z_FINISH takes no more input until it is reset.
 */
#include "core/format/ZlibStreamCompressor.h"

#include <zlib.h>

#include <string>

#include "core/base/Errors.h"
#include "core/format/ZlibAllocation.h"

namespace tessor {
namespace {

constexpr std::size_t kOutputPiece = 64 * 1024;

[[noreturn]] void ThrowZlibFailure(int result) {
  if (result == Z_MEM_ERROR) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  throw EStreamError("Compression failed (zlib result " + std::to_string(result) + ")");
}

std::string ZlibLibraryVersion() {
  return zlibVersion();
}

std::size_t ZlibBound(std::size_t sourceSize) noexcept {
  return static_cast<std::size_t>(compressBound(static_cast<uLong>(sourceSize)));
}

std::unique_ptr<RecordCompressor> MakeZlibStream(int level, PieceWorkers*) {
  return std::make_unique<ZlibStreamCompressor>(level);
}

}  // namespace

const RecordCodec kZlibStreamCodec{"zlib", ZlibLibraryVersion, false, ZlibBound, MakeZlibStream, 0};

struct ZlibStreamCompressor::Stream {
  z_stream z{};
  bool initialised = false;
};

ZlibStreamCompressor::ZlibStreamCompressor(int level) : m_stream(std::make_unique<Stream>()) {
  m_output.reset(static_cast<std::uint8_t*>(AllocateBytes(kOutputPiece)));
  if (!m_output) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  // Must precede deflateInit, which allocates its state through whatever the stream's allocator
  // fields hold by then.
  UseZlibAllocation(m_stream->z);
  const int result = deflateInit(&m_stream->z, level);
  if (result != Z_OK) {
    ThrowZlibFailure(result);
  }
  m_stream->initialised = true;
}

ZlibStreamCompressor::~ZlibStreamCompressor() {
  if (m_stream->initialised) {
    deflateEnd(&m_stream->z);
  }
}

std::uint8_t* ZlibStreamCompressor::Begin(std::uint64_t) {
  deflateReset(&m_stream->z);
  return nullptr;
}

std::uint64_t ZlibStreamCompressor::Produced() const noexcept {
  return m_stream->z.total_out;
}

void ZlibStreamCompressor::Take(const std::uint8_t* input, std::size_t size,
                                CompressedOutput& output) {
  // zlib counts input in 32-bit units; feed a large piece in parts.
  constexpr std::size_t kLargestFeed = 1u << 30;
  while (size > 0) {
    // For example, 1.5 GiB goes in as 1 GiB and then 512 MiB.
    const std::size_t part = size < kLargestFeed ? size : kLargestFeed;
    Deflate(input, part, false, output);
    input += part;
    size -= part;
  }
}

void ZlibStreamCompressor::Finish(CompressedOutput& output, const std::function<void()>&) {
  Deflate(nullptr, 0, true, output);
}

void ZlibStreamCompressor::Deflate(const std::uint8_t* input, std::size_t size, bool finish,
                                   CompressedOutput& output) {
  // zlib takes a non-const pointer for its input but never writes through it.
  m_stream->z.next_in = const_cast<Bytef*>(input);
  m_stream->z.avail_in = static_cast<uInt>(size);
  int result = Z_OK;
  // A full output piece may mean that zlib holds more, so the loop ends only when a call leaves
  // room and, when finishing, has returned Z_STREAM_END. If Take's pending output fills exactly
  // 65536 bytes, avail_out is 0 and the extra call finds nothing to do: it gives Z_BUF_ERROR with
  // produced 0, so that result is not a failure here.
  do {
    m_stream->z.next_out = m_output.get();
    m_stream->z.avail_out = static_cast<uInt>(kOutputPiece);
    result = deflate(&m_stream->z, finish ? Z_FINISH : Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      ThrowZlibFailure(result);
    }
    const std::size_t produced = kOutputPiece - m_stream->z.avail_out;
    if (produced > 0) {
      output.Append(m_output.get(), produced);
    }
  } while (m_stream->z.avail_out == 0 || (finish && result != Z_STREAM_END));
}

}  // namespace tessor
