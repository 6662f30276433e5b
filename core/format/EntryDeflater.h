#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/Allocation.h"
#include "core/format/Compressor.h"

namespace tessor {

class WholeBufferDeflater;

// Compresses one entry after another as the build's compressor asks (MethodFor each source's
// size), keeping its working state from entry to entry: the same bytes as a fresh state per
// entry, without setting up some 260 KiB of zlib's working memory, or libdeflate's, each time.
//
// zlib at the package's settings (32 KiB window, memory level 8, default strategy) takes its
// input in pieces of any size, with the same output as deflating the whole input at once.
// libdeflate takes the whole source in one call: its pieces are gathered and compressed with
// the last one, and only then is there output.
class EntryDeflater {
 public:
  using Sink = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

  // Throws EOutOfMemory when zlib's working memory or the output buffer cannot be had (for
  // kZlib at once, for the others when an entry first needs them).
  explicit EntryDeflater(Compressor compressor = Compressor::kZlib);
  EntryDeflater(const EntryDeflater&) = delete;
  EntryDeflater& operator=(const EntryDeflater&) = delete;
  ~EntryDeflater();

  // Starts a new entry of sourceSize bytes; whatever the previous one left is forgotten. Throws
  // as the constructor does, and EStreamError when a source to be held whole finds no memory.
  void Begin(std::uint64_t sourceSize);
  // Compresses the next piece of the entry's input and hands what is produced to sink; last
  // ends the stream. Throws EOutOfMemory, or EStreamError when the compression fails otherwise
  // or more input comes than Begin announced for a source held whole.
  void Feed(const std::uint8_t* input, std::size_t size, bool last, const Sink& sink);
  // Where the current entry's source may be placed whole before Feed is given it, piece by
  // piece in order: it is then compressed where it lies instead of being copied there. nullptr
  // when this entry is compressed in pieces.
  std::uint8_t* WholeInputRoom() noexcept;
  // Bytes produced for the current entry so far.
  std::uint64_t Produced() const noexcept;
  // Input bytes taken for the current entry so far.
  std::uint64_t Consumed() const noexcept;

 private:
  // zlib's stream, kept out of this header so that zlib stays a private dependency of the core.
  struct Stream;

  void StartStream(int level);
  void FeedStream(const std::uint8_t* input, std::size_t size, bool last, const Sink& sink);
  void FeedWhole(const std::uint8_t* input, std::size_t size, bool last, const Sink& sink);

  const Compressor m_compressor;
  CompressionMethod m_method;
  std::unique_ptr<Stream> m_stream;
  bool m_initialised = false;
  ByteBlock m_output;  // zlib's output piece
  std::unique_ptr<WholeBufferDeflater> m_whole;
  // The source held whole and its compressed stream. Kept from entry to entry while they are
  // small, so that a run of sources needs no fresh memory (each page of it would be a fault);
  // a larger one is released as soon as its entry is compressed.
  ByteBlock m_wholeInput;
  std::size_t m_wholeInputRoom = 0;
  ByteBlock m_wholeOutput;
  std::size_t m_wholeOutputRoom = 0;
  std::size_t m_wholeSize = 0;
  std::size_t m_wholeFilled = 0;
  std::uint64_t m_wholeProduced = 0;
};

}  // namespace tessor
