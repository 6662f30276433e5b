/*
 * Turns package records into display rows and compares them with the files they were built from.
 * EntryRowsOf sets numbers and sizes, then NameEntryRows uses the number to look up a path and
 * asks SourceStateOf for the state. Digests are only read from the row here, so a state taken
 * before the digest is set rests on size alone and has to be asked for again afterwards.
 */
#include "project/PackageEntryRows.h"

#include <sys/stat.h>

#include <cstdio>

#include "core/base/Exception.h"
#include "core/base/Hex.h"
#include "core/io/ReadableFile.h"
#include "core/source/SourceDigest.h"

namespace tessor {

std::vector<PackageEntryRow> EntryRowsOf(const std::vector<RecordLocation>& records,
                                         std::size_t first, std::size_t end) {
  std::vector<PackageEntryRow> rows;
  if (end > records.size()) {
    end = records.size();
  }
  // Also guards the unsigned subtraction below: first 10 with end 5 would wrap to a huge reserve.
  if (first >= end) {
    return rows;
  }
  rows.reserve(end - first);
  for (std::size_t i = first; i < end; ++i) {
    PackageEntryRow row;
    row.number = i;
    row.size = records[i].uncompressedSize;
    row.packedSize = records[i].compressedSize;
    rows.push_back(std::move(row));
  }
  return rows;
}

double PackedRatio(const PackageEntryRow& row) {
  if (row.size <= 0) {
    return 0.0;
  }
  return static_cast<double>(row.packedSize) / static_cast<double>(row.size);
}

std::string RatioText(const PackageEntryRow& row) {
  if (row.size <= 0) {
    return "-";
  }
  char text[32];
  // 417 packed bytes of 1000 give "41.7%". The widest ratio, 2147483647 over 1, takes 15
  // characters, so the buffer holds any result.
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * PackedRatio(row));
  return text;
}

std::string SourceStateText(SourceState state) {
  switch (state) {
    case SourceState::kUnknown:
      return "";
    case SourceState::kSame:
      return "same";
    case SourceState::kChanged:
      return "changed";
    case SourceState::kMissing:
      return "missing";
  }
  return "";
}

std::string DigestText(const PackageEntryRow& row) {
  if (row.digest) {
    return HexOf(
        std::string_view(reinterpret_cast<const char*>(row.digest->data()), row.digest->size()));
  }
  return row.digestProblem;
}

bool NameEntryRows(std::vector<PackageEntryRow>& rows, const ProjectNames& names,
                   const std::vector<std::string>& paths, const std::function<bool()>& stopped) {
  for (PackageEntryRow& row : rows) {
    // Asked between rows only: a row with a known digest may have its whole file read before the
    // next look.
    if (stopped && stopped()) {
      return false;
    }
    row.listedPath.clear();
    row.state = SourceState::kUnknown;
    // Looked up by position in the package, not in rows, so a slice starting at record 100 still
    // gets its own names.
    if (row.number < names.lines.size() && names.lines[row.number] < paths.size()) {
      row.listedPath = paths[names.lines[row.number]];
      row.state = SourceStateOf(row, row.listedPath);
    }
  }
  return true;
}

SourceState SourceStateOf(const PackageEntryRow& row, const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    return SourceState::kMissing;
  }
  if (!S_ISREG(info.st_mode)) {
    return SourceState::kMissing;
  }
  // The size from stat settles most differences without reading the file's content.
  if (info.st_size != static_cast<off_t>(row.size) || row.size < 0) {
    return SourceState::kChanged;
  }
  if (!row.digest) {
    return SourceState::kSame;
  }
  try {
    const OpenedFile file =
        OpenRegularFileWithInfo(path, ReadLock::kNone, EarlierLook::kRegularFile);
    const SourceDigest now = DigestSourceFile(file, [] {});
    // The size is compared again because the file may have changed between the stat and the read.
    return now.size == row.size && now.digest == *row.digest ? SourceState::kSame
                                                             : SourceState::kChanged;
  } catch (const Exception&) {
    // Gone or unreadable since the look above: no longer the file the entry came from.
    return SourceState::kMissing;
  }
}

bool RowMatches(const PackageEntryRow& row, const std::string& needle) {
  if (needle.empty()) {
    return true;
  }
  // The match is on the number's text, so "1" finds rows 1, 10 and 21.
  return std::to_string(row.number + 1).find(needle) != std::string::npos ||
         row.listedPath.find(needle) != std::string::npos;
}

}  // namespace tessor
