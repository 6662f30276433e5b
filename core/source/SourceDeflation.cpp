#include "core/source/SourceDeflation.h"

#include "core/base/Sha256.h"

namespace tessor {

SourceIdentity DeflateSourceFile(const std::string& path, EntryDeflater& deflater,
                                 const std::function<void(std::int32_t)>& onSize,
                                 const EntryDeflater::Sink& sink,
                                 const std::function<void()>& betweenPieces, Sha256* inputDigest) {
  deflater.Begin();
  return ReadSourcePieces(
      path, onSize,
      [&](const std::uint8_t* bytes, std::size_t count, bool last) {
        if (inputDigest != nullptr) {
          inputDigest->Update(bytes, count);
        }
        deflater.Feed(bytes, count, last, sink);
      },
      betweenPieces);
}

}  // namespace tessor
