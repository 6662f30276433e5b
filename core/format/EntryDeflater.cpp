/*
 * Picks a RecordCompressor by source size, makes it on first use and reuses it; Produced reads
 * whichever one For returned last.
 */
#include "core/format/EntryDeflater.h"

#include "core/format/CompressorTable.h"

namespace tessor {

EntryDeflater::EntryDeflater(Compressor compressor, PieceWorkers* workers)
    : m_compressor(compressor), m_workers(workers) {
  For(0);
}

EntryDeflater::~EntryDeflater() = default;

RecordCompressor& EntryDeflater::For(std::uint64_t sourceSize) {
  const CompressorRow& row = CompressorTable::RowOf(m_compressor);
  const CodecChoice& choice = CompressorTable::ChoiceFor(m_compressor, sourceSize);
  const bool sameForBoth =
      row.whole.codec == row.streamed.codec && row.whole.level == row.streamed.level;
  // ChoiceFor returns a reference into the table row, so the address tells which side was picked.
  // When both sides match, m_whole serves every size and m_streamed stays empty.
  std::unique_ptr<RecordCompressor>& slot =
      &choice == &row.whole || sameForBoth ? m_whole : m_streamed;
  if (!slot) {
    slot = choice.codec->make(choice.level, m_workers);
  }
  m_last = slot.get();
  return *slot;
}

std::uint64_t EntryDeflater::Produced() const noexcept {
  return m_last != nullptr ? m_last->Produced() : 0;
}

}  // namespace tessor
