/*
 * Reads a source in pieces of at most 1 MiB, or whole in the constructor when the file reports
 * size zero. Next and NextInto differ only in where the bytes land; both go through ReadTo, which
 * advances m_done. ReadSourcePieces runs that loop for callers who prefer callbacks.
 */
#include "core/source/SourcePieces.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/base/Errors.h"

namespace tessor {

SourcePieceReader::SourcePieceReader(const OpenedFile& source)
    : m_source(source), m_identity(SourceIdentity::Of(source.info)) {
  const struct stat& info = source.info;
  // The package stores sizes as signed 32-bit fields: a larger source cannot be held.
  constexpr std::size_t kLargestSource = std::numeric_limits<std::int32_t>::max();
  // The sign is tested first, as the cast would turn a negative size into a huge one.
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kLargestSource) {
    throw EStreamError(kStreamGrowthMessage);
  }
  if (info.st_size == 0) {
    // Kernel files (/proc, /sys) claim no size and still have contents.
    m_claimsSize = false;
    try {
      m_sizeless = ReadToEnd(source.file.Get(), 0, kLargestSource, source.path);
    } catch (const EOutOfMemory&) {
      throw EStreamError(kStreamGrowthMessage);
    }
    // A truly empty file comes this way too and ends with length 0.
    m_length = m_sizeless.size();
    return;
  }
  m_length = static_cast<std::size_t>(info.st_size);
}

std::span<const std::uint8_t> SourcePieceReader::Next() {
  // Allocated at the first call, so a consumer that uses only NextInto never pays for this buffer.
  if (!m_piece && m_claimsSize) {
    m_piece.reset(static_cast<std::uint8_t*>(AllocateBytes(std::min(m_length, kSourcePieceBytes))));
    if (!m_piece) {
      throw EStreamError(kStreamGrowthMessage);
    }
  }
  return ReadTo(m_piece.get());
}

std::span<const std::uint8_t> SourcePieceReader::NextInto(std::uint8_t* room) {
  // Pieces land end to end: the second one of a large file starts at room + 1048576.
  return ReadTo(room + m_done);
}

std::span<const std::uint8_t> SourcePieceReader::ReadTo(std::uint8_t* place) {
  m_started = true;
  if (!m_claimsSize) {
    // All of it, in one piece.
    const std::size_t count = m_length - m_done;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_sizeless.data()) + m_done;
    // Next passes null here for a file without a size, and then the span points straight into
    // m_sizeless.
    if (place != nullptr && count > 0) {
      std::memcpy(place, bytes, count);
      bytes = place;
    }
    m_done = m_length;
    return {bytes, count};
  }
  // A 2.5 MiB source gives pieces of 1048576, 1048576 and 524288 bytes; bytes added to the file
  // after it was measured are not read.
  const std::size_t want = std::min(kSourcePieceBytes, m_length - m_done);
  if (ReadFully(m_source.file.Get(), place, want, m_source.path) < want) {
    throw StreamReadError(0, m_source.path);  // it shrank since it was measured
  }
  m_done += want;
  return {place, want};
}

SourceIdentity ReadSourcePieces(
    const OpenedFile& source, const std::function<void(std::int32_t)>& onSize,
    const std::function<void(const std::uint8_t* bytes, std::size_t count, bool last)>& onPiece,
    const std::function<void()>& betweenPieces) {
  SourcePieceReader reader(source);
  onSize(reader.Size());
  while (!reader.AtEnd()) {
    const std::span<const std::uint8_t> piece = reader.Next();
    // AtEnd is asked again after Next has advanced the reader, which is what makes last true on
    // the final piece.
    onPiece(piece.data(), piece.size(), reader.AtEnd());
    if (reader.ClaimsSize()) {
      betweenPieces();
    }
  }
  return reader.Identity();
}

}  // namespace tessor
