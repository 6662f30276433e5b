#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/base/Sha256.h"
#include "core/format/Compressor.h"
#include "core/source/SourceIdentity.h"

namespace tessor {

class EntryDeflater;
class PieceWorkers;
class PreviousPackage;
class RecordPacing;
class RecordSink;
struct OpenedFile;

// What came of making one record.
struct MadeRecord {
  SourceIdentity identity;  // of the source file as it was read
  std::int32_t uncompressedSize = 0;
  // Of the bytes the record holds: when digests were asked for, and for every copied record.
  std::optional<Sha256Digest> sourceDigest;
  bool copied = false;  // taken from the previous package rather than deflated
};

// Makes the record of one source, wherever it goes (the package, or memory ahead of its step):
// the previous package's record of the same bytes when there is one and it copies whole, else
// the source deflated now as the compressor asks for a source of its size. The source is read
// here, in pieces or straight into the place where a compressor that takes it whole wants it;
// a digest, when asked for, is of exactly the bytes deflated.
class RecordMaker {
 public:
  // previous: nullptr, nothing is copied. compressors: one thread's, made at the first record
  // deflated when not yet there (with pieceWorkers, which outlive them), and kept for the next.
  RecordMaker(Compressor compressor, const PreviousPackage* previous, bool digestSources,
              std::unique_ptr<EntryDeflater>& compressors, PieceWorkers* pieceWorkers = nullptr)
      : m_compressor(compressor),
        m_previous(previous),
        m_digestSources(digestSources),
        m_compressors(compressors),
        m_pieceWorkers(pieceWorkers) {}

  // source: opened with OpenRegularFileWithInfo, at its start. Throws as reading a whole source
  // does: EStreamError (2 GiB or more, no memory for a piece), EReadError (fewer bytes than its
  // length), the compressor's EOutOfMemory and EStreamError, and what sink and pacing throw.
  MadeRecord Make(const OpenedFile& source, RecordSink& sink, RecordPacing& pacing);

 private:
  // nullopt when there is no record to copy or it could not be copied whole, leaving sink as it
  // was and the source at its start.
  std::optional<MadeRecord> Copy(const OpenedFile& source, RecordSink& sink, RecordPacing& pacing);
  MadeRecord Deflate(const OpenedFile& source, RecordSink& sink, RecordPacing& pacing);

  const Compressor m_compressor;
  const PreviousPackage* const m_previous;
  const bool m_digestSources;
  std::unique_ptr<EntryDeflater>& m_compressors;
  PieceWorkers* const m_pieceWorkers;
};

}  // namespace tessor
