#include "core/source/SourceDeflation.h"

#include "core/base/Sha256.h"

namespace tessor {

// Joins the piece reader to the deflater: ReadSourcePieces drives the loop, and the callbacks here
// pass on the size and then each piece.
SourceIdentity DeflateSourceFile(const OpenedFile& source, EntryDeflater& deflater,
                                 const std::function<void(std::int32_t)>& onSize,
                                 const EntryDeflater::Sink& sink,
                                 const std::function<void()>& betweenPieces, Sha256* inputDigest) {
  return ReadSourcePieces(
      source,
      [&](std::int32_t size) {
        // The size decides how the source is compressed; it is known before the first piece.
        deflater.Begin(static_cast<std::uint64_t>(size));
        // Called after Begin, so a throw from onSize leaves the deflater begun but not fed.
        onSize(size);
      },
      [&](const std::uint8_t* bytes, std::size_t count, bool last) {
        // The digest takes the same buffer and count that Feed gets next, so the file is not read
        // a second time.
        if (inputDigest != nullptr) {
          inputDigest->Update(bytes, count);
        }
        deflater.Feed(bytes, count, last, sink);
      },
      betweenPieces, [&](std::size_t) { return deflater.WholeInputRoom(); });
}

}  // namespace tessor
