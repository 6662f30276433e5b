#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/Allocation.h"

namespace tessor {

// One zlib deflate state at the package's settings (level 9, 32 KiB window, memory level 8,
// default strategy), kept for many entries and reset between them: the same bytes as a fresh
// state per entry, without setting up some 260 KiB of working memory each time. Input may come
// in pieces of any size; the output is the same as deflating the whole input at once.
class EntryDeflater {
 public:
  using Sink = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

  // Throws EOutOfMemory when zlib's working memory or the output buffer cannot be had.
  EntryDeflater();
  EntryDeflater(const EntryDeflater&) = delete;
  EntryDeflater& operator=(const EntryDeflater&) = delete;
  ~EntryDeflater();

  // Starts a new entry; whatever the previous one left is forgotten.
  void Begin();
  // Compresses the next piece of the entry's input and hands what is produced to sink; last
  // ends the stream. Throws EOutOfMemory, or EStreamError when zlib fails otherwise.
  void Feed(const std::uint8_t* input, std::size_t size, bool last, const Sink& sink);
  // Bytes produced for the current entry so far.
  std::uint64_t Produced() const noexcept;
  // Input bytes taken for the current entry so far.
  std::uint64_t Consumed() const noexcept;

 private:
  // zlib's stream, kept out of this header so that zlib stays a private dependency of the core.
  struct Stream;

  std::unique_ptr<Stream> m_stream;
  bool m_initialised = false;
  ByteBlock m_output;
};

}  // namespace tessor
