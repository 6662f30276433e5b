#include "core/packaging/ItemRecord.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
#include "core/source/SourceDeflation.h"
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

// Copies the previous package's record of the same source bytes; false when there is none or
// it could not be copied whole, leaving the package as it was and the source at its start.
bool CopyPreviousRecord(ItemRecordTools& tools, const OpenedFile& source,
                        const ItemPacing& pacing) {
  if (tools.cache == nullptr || !tools.cache->previous) {
    return false;
  }
  const PreviousPackage& previous = *tools.cache->previous;
  // The digest is of the bytes as they are now: the copied record holds exactly those.
  const std::optional<ReusableRecord> match = previous.Match(source, pacing.betweenPieces);
  if (match) {
    const CachedRecord& record = match->record;
    tools.writer.BeginRecord(record.uncompressedSize);
    if (previous.CopyEntryData(record, [&](const std::uint8_t* bytes, std::size_t count) {
          tools.writer.AppendRecordData(bytes, count);
        })) {
      tools.writer.EndRecord();
      Remember(tools, record.uncompressedSize, record.sourceDigest);
      return true;
    }
    tools.writer.AbandonRecord();
  }
  // Deflated from the same opened file, read again from its start.
  if (::lseek(source.file.Get(), 0, SEEK_SET) != 0) {
    throw StreamReadError(errno, source.path);
  }
  return false;
}

// The record goes out as it is produced, so memory does not grow with the file.
void DeflateIntoPackage(ItemRecordTools& tools, const OpenedFile& source,
                        const ItemPacing& pacing) {
  EntryDeflater& deflater = *tools.deflater;
  std::optional<Sha256> digest;
  if (tools.cache != nullptr) {
    digest.emplace();
  }
  std::int32_t uncompressedSize = 0;
  DeflateSourceFile(
      source, deflater,
      [&](std::int32_t size) {
        uncompressedSize = size;
        tools.writer.BeginRecord(size);
      },
      [&](const std::uint8_t* bytes, std::size_t count) {
        tools.writer.AppendRecordData(bytes, count);
      },
      [&] { pacing.bytesRead(deflater.Consumed()); }, digest ? &*digest : nullptr);
  tools.writer.EndRecord();
  if (digest) {
    Remember(tools, uncompressedSize, digest->Finish());
  }
}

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
    tools.deflater = std::make_unique<EntryDeflater>(tools.compressor);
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
  if (CopyPreviousRecord(tools, source, pacing)) {
    return ItemRecordKind::kCopied;
  }
  DeflateIntoPackage(tools, source, pacing);
  return ItemRecordKind::kDeflated;
}

}  // namespace tessor
