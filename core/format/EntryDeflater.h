#pragma once

#include <cstdint>
#include <memory>

#include "core/format/Compressor.h"
#include "core/format/RecordCompressor.h"

namespace tessor {

class PieceWorkers;

// The compressors one thread uses for a build's entries, one after another: the codec and level
// the compressor's table row names for each source's size (MethodFor), each kept from entry to
// entry once made.
class EntryDeflater {
 public:
  // Throws EOutOfMemory when the compressor of an empty source cannot be had (zlib's working
  // memory at once; libdeflate's when an entry first needs it).
  // workers: where compressors that work in pieces deflate them besides this thread (they must
  // outlive this object); nullptr, on this thread alone.
  explicit EntryDeflater(Compressor compressor = Compressor::kZlib,
                         PieceWorkers* workers = nullptr);
  EntryDeflater(const EntryDeflater&) = delete;
  EntryDeflater& operator=(const EntryDeflater&) = delete;
  ~EntryDeflater();

  // The compressor of a source of sourceSize bytes, made when first needed.
  RecordCompressor& For(std::uint64_t sourceSize);
  // Bytes produced for the entry begun last so far.
  std::uint64_t Produced() const noexcept;

 private:
  const Compressor m_compressor;
  PieceWorkers* const m_workers;
  // For the row's sources held whole and its sources streamed; one when both are the same.
  std::unique_ptr<RecordCompressor> m_whole;
  std::unique_ptr<RecordCompressor> m_streamed;
  const RecordCompressor* m_last = nullptr;
};

}  // namespace tessor
