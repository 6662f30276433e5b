#include "core/records/RecordMaker.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <span>

#include "core/base/Errors.h"
#include "core/cache/PreviousPackage.h"
#include "core/format/EntryDeflater.h"
#include "core/io/ReadableFile.h"
#include "core/records/RecordPacing.h"
#include "core/records/RecordSink.h"
#include "core/source/SourcePieces.h"

namespace tessor {

MadeRecord RecordMaker::Make(const OpenedFile& source, RecordSink& sink, RecordPacing& pacing) {
  if (std::optional<MadeRecord> copied = Copy(source, sink, pacing)) {
    return *copied;
  }
  return Deflate(source, sink, pacing);
}

std::optional<MadeRecord> RecordMaker::Copy(const OpenedFile& source, RecordSink& sink,
                                            RecordPacing& pacing) {
  if (m_previous == nullptr) {
    return std::nullopt;
  }
  // The digest is of the bytes as they are now: the copied record holds exactly those.
  const std::optional<ReusableRecord> match =
      m_previous->Match(source, [&] { pacing.BetweenPieces(); });
  if (match) {
    const CachedRecord& record = match->record;
    sink.Begin(record.uncompressedSize, static_cast<std::size_t>(record.compressedSize));
    PreviousEntryData data = m_previous->EntryData(record);
    for (;;) {
      const std::optional<std::span<const std::uint8_t>> piece = data.Next();
      if (!piece) {
        break;
      }
      if (piece->empty()) {
        sink.End();
        return MadeRecord{match->source, record.uncompressedSize, record.sourceDigest, true};
      }
      sink.Append(piece->data(), piece->size());
    }
    sink.Abandon();
  }
  // Deflated from the same opened file, read again from its start.
  if (::lseek(source.file.Get(), 0, SEEK_SET) != 0) {
    throw StreamReadError(errno, source.path);
  }
  return std::nullopt;
}

MadeRecord RecordMaker::Deflate(const OpenedFile& source, RecordSink& sink, RecordPacing& pacing) {
  SourcePieceReader reader(source);
  if (!m_compressors) {
    m_compressors = std::make_unique<EntryDeflater>(m_compressor, m_pieceWorkers);
  }
  const auto size = static_cast<std::uint64_t>(reader.Size());
  RecordCompressor& compressor = m_compressors->For(size);
  // The size decides how the source is compressed; it is known before the first piece.
  std::uint8_t* const whole = compressor.Begin(size);
  // Output held whole comes in one piece of its exact size: nothing to set aside.
  sink.Begin(reader.Size(), whole != nullptr ? 0 : LargestRecordFor(size, m_compressor));
  std::optional<Sha256> digest;
  if (m_digestSources) {
    digest.emplace();
  }
  while (!reader.AtEnd()) {
    const std::span<const std::uint8_t> piece =
        whole != nullptr ? reader.NextInto(whole) : reader.Next();
    if (digest) {
      digest->Update(piece.data(), piece.size());
    }
    if (whole == nullptr) {
      compressor.Take(piece.data(), piece.size(), sink);
    }
    if (reader.ClaimsSize()) {
      pacing.SourceBytesTaken(reader.Done());
    }
  }
  // A compressor that works in pieces hears a stop between them.
  compressor.Finish(sink, [&] { pacing.BetweenPieces(); });
  sink.End();
  MadeRecord made{reader.Identity(), reader.Size(), std::nullopt, false};
  if (digest) {
    made.sourceDigest = digest->Finish();
  }
  return made;
}

}  // namespace tessor
