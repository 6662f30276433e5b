#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/format/EntryDeflater.h"
#include "core/source/SourceIdentity.h"
#include "core/source/SourcePieces.h"

namespace tessor {

class Sha256;

// How one source file, opened with OpenRegularFileWithInfo, is read (ReadSourcePieces) and
// compressed as the deflater's compressor asks for a source of its size: in pieces, or gathered
// whole and compressed with the last piece. onSize hears the uncompressed size before any output
// reaches sink; betweenPieces is called after each piece (a long file takes seconds: the window
// repaints there, a worker looks whether it should stop). When inputDigest is given, every byte
// deflated goes into it too, so the digest names exactly the bytes this record holds. Returns the
// identity of the file as it was opened.
//
// Throws as reading a whole source does: EStreamError (2 GiB or more, no memory for a piece),
// EReadError (fewer bytes than its length), and the deflater's EOutOfMemory and EStreamError.
SourceIdentity DeflateSourceFile(const OpenedFile& source, EntryDeflater& deflater,
                                 const std::function<void(std::int32_t)>& onSize,
                                 const EntryDeflater::Sink& sink,
                                 const std::function<void()>& betweenPieces,
                                 Sha256* inputDigest = nullptr);

}  // namespace tessor
