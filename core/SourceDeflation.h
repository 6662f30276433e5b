#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/EntryDeflater.h"
#include "core/SourceIdentity.h"

namespace tessor {

// How one source file is read and deflated in pieces, so that memory does not grow with its
// size. onSize hears the uncompressed size before any output reaches sink; betweenPieces is
// called after each piece (a long file takes seconds: the window repaints there, a worker
// looks whether it should stop). Returns the identity of the file as it was opened.
//
// Throws as reading a whole source does: EFOpenError (cannot open, not a regular file),
// EStreamError (2 GiB or more, no memory for a piece), EReadError (fewer bytes than its length),
// and the deflater's EOutOfMemory and EStreamError.
SourceIdentity DeflateSourceFile(const std::string& path, EntryDeflater& deflater,
                                 const std::function<void(std::int32_t)>& onSize,
                                 const EntryDeflater::Sink& sink,
                                 const std::function<void()>& betweenPieces);

// The input piece: 1 MiB is a tenth of a second of level-9 deflate, often enough to repaint.
inline constexpr std::size_t kSourcePieceBytes = 1u << 20;

}  // namespace tessor
