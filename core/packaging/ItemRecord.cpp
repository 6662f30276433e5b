#include "core/packaging/ItemRecord.h"

#include <sys/stat.h>

#include <optional>

#include "core/ahead/CompressAhead.h"
#include "core/base/AbsolutePath.h"
#include "core/base/Errors.h"
#include "core/base/Sha256.h"
#include "core/format/EntryDeflater.h"
#include "core/format/PackageWriter.h"
#include "core/io/ReadableFile.h"
#include "core/io/SafeFileWriter.h"
#include "core/packaging/BuildCacheUse.h"
#include "core/records/PackageWriterSink.h"
#include "core/records/RecordMaker.h"
#include "core/records/RecordPacing.h"
#include "core/source/SourceIdentity.h"
#include "core/source/SourcePath.h"

namespace tessor {
namespace {

// Notes the record just written for the next build's cache.
void Remember(const ItemRecordTools& tools, std::int32_t uncompressedSize,
              const Sha256Digest& digest) {
  if (tools.cache != nullptr) {
    tools.cache->written.push_back({tools.writer.RecordStart(), uncompressedSize,
                                    static_cast<std::int32_t>(tools.writer.RecordDataLength()),
                                    digest});
  }
}

ItemRecordKind WriteRecordMadeAhead(ItemRecordTools& tools, const AheadRecord& record,
                                    const ItemPacing& pacing) {
  tools.writer.WriteRecord(record.uncompressedSize, record.entryData, pacing.betweenPieces);
  Remember(tools, record.uncompressedSize, record.sourceDigest);
  return record.copied ? ItemRecordKind::kCopied : ItemRecordKind::kDeflated;
}

// The step's pacing, as the record maker calls for it.
class StepPacing final : public RecordPacing {
 public:
  explicit StepPacing(const ItemPacing& pacing) : m_pacing(pacing) {}
  void BetweenPieces() override { m_pacing.betweenPieces(); }
  void SourceBytesTaken(std::uint64_t bytes) override { m_pacing.bytesRead(bytes); }

 private:
  const ItemPacing& m_pacing;
};

}  // namespace

ItemLook LookAtItem(const std::string& path) {
  ItemLook look;
  look.there = ::stat(path.c_str(), &look.info) == 0 && !S_ISDIR(look.info.st_mode);
  return look;
}

ItemRecordKind WriteItemRecord(ItemRecordTools& tools, std::int32_t index, const std::string& path,
                               const ItemLook& look, const ItemPacing& pacing) {
  // Taken even for an item that is not there: the offer is forgotten, and what it holds freed.
  std::optional<AheadRecord> record;
  if (tools.ahead != nullptr) {
    record = tools.ahead->Take(index, path, pacing.bytesRead);
  }
  // The step's one look tells both whether the item is there and whether a record made ahead
  // from this path was made from the file it named then: the package holds the file as it was
  // at its step, or as it is when it is read after.
  if (!look.there) {
    return ItemRecordKind::kMissing;
  }
  const struct stat& info = look.info;
  // Refused before the build began; here only when the list changed since (commands run
  // between items) or a name was pointed at the package meanwhile.
  if (tools.file.Holds(info)) {
    throw EFOpenError("Cannot open file \"" + LexicallyAbsolutePath(path) +
                      "\". It is the package being built");
  }
  if (!tools.deflater) {
    tools.deflater = std::make_unique<EntryDeflater>(tools.compressor, tools.pieceWorkers);
  }
  if (record && SourceIdentity::Of(info) == record->identity) {
    return WriteRecordMadeAhead(tools, *record, pacing);
  }
  record.reset();
  // The step's look decided that the item is there; a file that is gone (or a folder) by the
  // time it is opened is a failed open, not a missing item.
  const OpenedFile source = OpenRegularFileWithInfo(
      path, ReadLock::kShared,
      S_ISREG(info.st_mode) ? EarlierLook::kRegularFile : EarlierLook::kNone);
  // The record goes out as it is made, so memory does not grow with the file.
  PackageWriterSink sink(tools.writer);
  StepPacing stepPacing(pacing);
  const PreviousPackage* previous = tools.cache != nullptr ? tools.cache->previous.get() : nullptr;
  const MadeRecord made = RecordMaker(tools.compressor, previous, tools.cache != nullptr,
                                      tools.deflater, tools.pieceWorkers)
                              .Make(source, sink, stepPacing);
  if (made.sourceDigest) {
    Remember(tools, made.uncompressedSize, *made.sourceDigest);
  }
  return made.copied ? ItemRecordKind::kCopied : ItemRecordKind::kDeflated;
}

}  // namespace tessor
