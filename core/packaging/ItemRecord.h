#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/format/Compressor.h"

namespace tessor {

class CompressAhead;
class EntryDeflater;
class PackageWriter;
class PieceWorkers;
class SafeFileWriter;
struct BuildCacheUse;

// What writing one item's record may use. The deflater is made at the first item that is
// there and kept for the rest of the build.
struct ItemRecordTools {
  PackageWriter& writer;
  const SafeFileWriter& file;
  std::unique_ptr<EntryDeflater>& deflater;
  CompressAhead* ahead = nullptr;
  BuildCacheUse* cache = nullptr;
  Compressor compressor = Compressor::kZlib;
  // Where the compressors that work in pieces deflate them besides this thread; nullptr, here
  // alone.
  PieceWorkers* pieceWorkers = nullptr;
};

// Called between pieces of one item's work; either may throw to stop it. bytesRead hears how
// much of the source is read so far, betweenPieces is called where that is not known.
struct ItemPacing {
  std::function<void(std::uint64_t bytes)> bytesRead;
  std::function<void()> betweenPieces;
};

enum class ItemRecordKind { kMissing, kDeflated, kCopied };

// What the item's step found at its path, looked at once as the step began.
struct ItemLook {
  bool there = false;  // something but a folder
  struct stat info {};
};
// Looks at path as an item's step does.
ItemLook LookAtItem(const std::string& path);

// Writes the record of the item at index, whose source is at path: one made ahead from the
// file the step found there (look), else one copied from the previous package when the source's
// bytes are unchanged, else one deflated now. kMissing, writing nothing, when the step found
// nothing but a folder (or nothing at all) at path. Throws what reading the source or writing
// the package throws: EFOpenError also when the file the step found is gone or a folder by the
// time it is opened, and when path names the package being built.
ItemRecordKind WriteItemRecord(ItemRecordTools& tools, std::int32_t index, const std::string& path,
                               const ItemLook& look, const ItemPacing& pacing);

}  // namespace tessor
