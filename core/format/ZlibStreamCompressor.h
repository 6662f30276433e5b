#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/base/Allocation.h"
#include "core/format/RecordCompressor.h"

namespace tessor {

// zlib at the package's settings (32 KiB window, memory level 8, default strategy): it takes
// its input in pieces of any size, with the same output as deflating the whole input at once.
class ZlibStreamCompressor final : public RecordCompressor {
 public:
  // Throws EOutOfMemory when zlib's working memory or the output piece cannot be had.
  explicit ZlibStreamCompressor(int level);
  ZlibStreamCompressor(const ZlibStreamCompressor&) = delete;
  ZlibStreamCompressor& operator=(const ZlibStreamCompressor&) = delete;
  ~ZlibStreamCompressor() override;

  std::uint8_t* Begin(std::uint64_t sourceSize) override;
  void Take(const std::uint8_t* input, std::size_t size, CompressedOutput& output) override;
  void Finish(CompressedOutput& output, const std::function<void()>& betweenPieces) override;
  using RecordCompressor::Finish;
  std::uint64_t Produced() const noexcept override;

 private:
  // zlib's stream, kept out of this header so that zlib stays a private dependency of the core.
  struct Stream;

  void Deflate(const std::uint8_t* input, std::size_t size, bool finish, CompressedOutput& output);

  std::unique_ptr<Stream> m_stream;
  ByteBlock m_output;  // zlib's output piece
};

// Streaming zlib, for the compressor table.
extern const RecordCodec kZlibStreamCodec;

}  // namespace tessor
