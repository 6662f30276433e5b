#include "core/source/SourcePieces.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "core/base/Allocation.h"
#include "core/base/Errors.h"
#include "core/io/ReadableFile.h"

namespace tessor {

SourceIdentity ReadSourcePieces(
    const OpenedFile& source, const std::function<void(std::int32_t)>& onSize,
    const std::function<void(const std::uint8_t* bytes, std::size_t count, bool last)>& onPiece,
    const std::function<void()>& betweenPieces, const WholeSourceRoom& roomForWhole) {
  const FileDescriptor& file = source.file;
  const struct stat& info = source.info;
  const SourceIdentity identity = SourceIdentity::Of(info);
  // The package stores sizes as signed 32-bit fields: a larger source cannot be held.
  constexpr std::size_t kLargestSource = std::numeric_limits<std::int32_t>::max();
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kLargestSource) {
    throw EStreamError(kStreamGrowthMessage);
  }
  if (info.st_size == 0) {
    // Kernel files (/proc, /sys) claim no size and still have contents; they are small.
    std::string bytes;
    try {
      bytes = ReadToEnd(file.Get(), 0, kLargestSource, source.path);
    } catch (const EOutOfMemory&) {
      throw EStreamError(kStreamGrowthMessage);
    }
    onSize(static_cast<std::int32_t>(bytes.size()));
    onPiece(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), true);
    return identity;
  }

  const auto length = static_cast<std::size_t>(info.st_size);
  const std::size_t pieceBytes = std::min(length, kSourcePieceBytes);
  onSize(static_cast<std::int32_t>(length));
  std::uint8_t* const room = roomForWhole ? roomForWhole(length) : nullptr;
  ByteBlock piece;
  if (room == nullptr) {
    piece.reset(static_cast<std::uint8_t*>(AllocateBytes(pieceBytes)));
    if (!piece) {
      throw EStreamError(kStreamGrowthMessage);
    }
  }
  std::size_t done = 0;
  while (done < length) {
    const std::size_t want = std::min(pieceBytes, length - done);
    std::uint8_t* const place = room != nullptr ? room + done : piece.get();
    if (ReadFully(file.Get(), place, want, source.path) < want) {
      throw StreamReadError(0, source.path);  // it shrank since it was measured
    }
    done += want;
    onPiece(place, want, done == length);
    betweenPieces();
  }
  return identity;
}

}  // namespace tessor
