#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/io/ReadableFile.h"
#include "core/source/SourceIdentity.h"

namespace tessor {

// The input piece: 1 MiB is a tenth of a second of level-9 deflate, often enough to repaint.
inline constexpr std::size_t kSourcePieceBytes = 1u << 20;

// Asked once, after onSize, by a reader of a source that claims a size: a place with room for
// all its bytes, into which each piece is then read where it belongs (sparing a copy for a
// consumer that needs the source whole), or nullptr for pieces in a buffer of the reader's own.
using WholeSourceRoom = std::function<std::uint8_t*(std::size_t length)>;

// Reads one source file, opened with OpenRegularFileWithInfo, the way every build reads it, in
// pieces, so that memory does not grow with its size: whoever looks at a source (to deflate it,
// to digest it) sees the same bytes and fails the same way. Reading starts at the file's current
// position. onSize hears the uncompressed size before the first piece; onPiece gets each piece,
// last set on the final one (an empty file gives one empty last piece); betweenPieces runs after
// each piece of a file that claims a size.
//
// Throws EStreamError (2 GiB or more, no memory for a piece), EReadError (fewer bytes than its
// length), and whatever the callbacks throw. Returns the identity of the file as it was opened.
SourceIdentity ReadSourcePieces(
    const OpenedFile& source, const std::function<void(std::int32_t)>& onSize,
    const std::function<void(const std::uint8_t* bytes, std::size_t count, bool last)>& onPiece,
    const std::function<void()>& betweenPieces, const WholeSourceRoom& roomForWhole = nullptr);

}  // namespace tessor
