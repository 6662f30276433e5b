#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/base/Allocation.h"
#include "core/io/ReadableFile.h"
#include "core/source/SourceIdentity.h"

namespace tessor {

// The input piece: 1 MiB is a tenth of a second of level-9 deflate, often enough to repaint.
inline constexpr std::size_t kSourcePieceBytes = 1u << 20;

// Reads one source file, opened with OpenRegularFileWithInfo, the way every build reads it, in
// pieces, so that memory does not grow with its size: whoever looks at a source (to deflate it,
// to digest it) sees the same bytes and fails the same way. Reading starts at the file's current
// position; the reader asks for each piece in turn.
//
// Throws EStreamError (2 GiB or more, no memory for a piece) and EReadError (fewer bytes than
// its length).
class SourcePieceReader {
 public:
  // Measures the source; a file that claims no size (/proc, /sys: they are small) is read whole
  // here.
  explicit SourcePieceReader(const OpenedFile& source);
  SourcePieceReader(const SourcePieceReader&) = delete;
  SourcePieceReader& operator=(const SourcePieceReader&) = delete;

  SourceIdentity Identity() const noexcept { return m_identity; }
  // The uncompressed size, known before the first piece.
  std::int32_t Size() const noexcept { return static_cast<std::int32_t>(m_length); }
  // Whether the file claimed its size; only such a file is read in pieces worth pacing.
  bool ClaimsSize() const noexcept { return m_claimsSize; }
  // Whether every piece was read. An empty source still gives one empty piece.
  bool AtEnd() const noexcept { return m_started && m_done == m_length; }
  // Bytes read so far.
  std::uint64_t Done() const noexcept { return m_done; }

  // The next piece, read into a buffer of the reader's own, valid until the next call.
  std::span<const std::uint8_t> Next();
  // The next piece, read where it belongs in room, which has space for all Size() bytes: a
  // consumer that needs the source whole is spared a copy.
  std::span<const std::uint8_t> NextInto(std::uint8_t* room);

 private:
  std::span<const std::uint8_t> ReadTo(std::uint8_t* place);

  const OpenedFile& m_source;
  SourceIdentity m_identity;
  bool m_claimsSize = true;
  std::string m_sizeless;  // a file that claims no size, whole
  std::size_t m_length = 0;
  std::size_t m_done = 0;
  bool m_started = false;
  ByteBlock m_piece;
};

// The reader's pieces pushed to the caller. onSize hears the uncompressed size before the first
// piece; onPiece gets each piece, last set on the final one (an empty file gives one empty last
// piece); betweenPieces runs after each piece of a file that claims a size. Throws what the
// reader throws and whatever the callbacks throw. Returns the identity of the file as it was
// opened.
SourceIdentity ReadSourcePieces(
    const OpenedFile& source, const std::function<void(std::int32_t)>& onSize,
    const std::function<void(const std::uint8_t* bytes, std::size_t count, bool last)>& onPiece,
    const std::function<void()>& betweenPieces);

}  // namespace tessor
