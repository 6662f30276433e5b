#include "core/format/EntryCompressor.h"

#include <zlib.h>

#include <limits>
#include <string>

#include "core/base/Errors.h"
#include "core/format/ZlibAllocation.h"

namespace tessor {
namespace {

constexpr int kCompressionLevel = 9;
constexpr std::size_t kGrowthStep = 256;

// Ends the deflate state exactly once: early, by End, once the stream is complete, or on the
// way out of a failure, whatever deflate returned. Its result is never looked at.
class DeflateSession {
 public:
  explicit DeflateSession(z_stream& stream) : m_stream(&stream) {}
  DeflateSession(const DeflateSession&) = delete;
  DeflateSession& operator=(const DeflateSession&) = delete;
  ~DeflateSession() { End(); }

  void End() noexcept {
    if (m_stream != nullptr) {
      deflateEnd(m_stream);
      m_stream = nullptr;
    }
  }

 private:
  z_stream* m_stream;
};

[[noreturn]] void ThrowZlibFailure(int result) {
  if (result == Z_MEM_ERROR) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  // A conforming zlib gives nothing else at these settings.
  throw EStreamError("Compression failed (zlib result " + std::to_string(result) + ")");
}

}  // namespace

std::size_t InitialCompressionCapacity(std::int32_t size) noexcept {
  // Computed in 64 bits: for sizes from 1,952,257,620 on the sum leaves the 32-bit range.
  const std::uint64_t n = static_cast<std::uint64_t>(size);
  return static_cast<std::size_t>((n + n / 10 + 12 + 255) & ~std::uint64_t{255});
}

CompressedBuffer CompressBuffer(const std::uint8_t* input, std::int32_t size) {
  return CompressBufferWithCapacity(input, size, InitialCompressionCapacity(size));
}

CompressedBuffer CompressBufferWithCapacity(const std::uint8_t* input, std::int32_t size,
                                            std::size_t initialCapacity) {
  z_stream stream{};
  UseZlibAllocation(stream);

  std::size_t capacity = initialCapacity;
  ByteBlock output(static_cast<std::uint8_t*>(AllocateBytes(capacity)));
  if (!output) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  // zlib takes a non-const pointer for its input but never writes through it.
  stream.next_in = const_cast<Bytef*>(input);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = output.get();
  stream.avail_out = static_cast<uInt>(capacity);

  const int initResult = deflateInit(&stream, kCompressionLevel);
  if (initResult != Z_OK) {
    ThrowZlibFailure(initResult);
  }
  DeflateSession session(stream);

  for (;;) {
    const int result = deflate(&stream, Z_FINISH);
    if (result == Z_STREAM_END) {
      break;
    }
    if (result != Z_OK) {
      ThrowZlibFailure(result);
    }
    // The room ran out before the stream ended: grow by one step and go on where it stopped.
    const std::size_t written = capacity;
    void* grown = ResizeBytes(output.get(), capacity + kGrowthStep);
    if (grown == nullptr) {
      throw EOutOfMemory(kOutOfMemoryMessage);
    }
    (void)output.release();
    output.reset(static_cast<std::uint8_t*>(grown));
    capacity += kGrowthStep;
    stream.next_out = output.get() + written;
    stream.avail_out = static_cast<uInt>(kGrowthStep);
  }

  const uLong produced = stream.total_out;
  // The working state goes before the output is shrunk, so the two are never held together
  // with a moved copy of the output.
  session.End();
  // The package stores the length as a signed 32-bit field; an output that does not fit
  // (only for incompressible inputs within a few bytes of 2 GiB) cannot be stored.
  if (produced > static_cast<uLong>(std::numeric_limits<std::int32_t>::max())) {
    throw EStreamError(kStreamGrowthMessage);
  }
  void* shrunk = ResizeBytes(output.get(), produced);
  if (shrunk == nullptr) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  (void)output.release();
  output.reset(static_cast<std::uint8_t*>(shrunk));
  return CompressedBuffer{std::move(output), static_cast<std::int32_t>(produced)};
}

void CompressInPlace(MemoryStream& stream) {
  stream.SetPosition(0);
  CompressedBuffer compressed =
      CompressBuffer(stream.Data(), static_cast<std::int32_t>(stream.Size()));
  // Release the source's memory before the copy, so the two are never held three times over.
  stream.Clear();
  stream.Write(compressed.bytes.get(), static_cast<std::size_t>(compressed.size));
  stream.SetPosition(0);
}

}  // namespace tessor
