#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Sha256.h"
#include "core/format/PackageLayout.h"
#include "project/ProjectNames.h"

namespace tessor {

// How the file an entry was built from stands on disk now, next to the entry.
enum class SourceState {
  kUnknown,  // no project names the entries
  kSame,     // same size and, once the entry's digest is known, the same SHA-256
  kChanged,  // another size or another digest
  kMissing,  // no file by that path now (or a folder, which a build skips too)
};

// One row of a package view: what the package says of an entry, and what is known of it so far.
struct PackageEntryRow {
  std::size_t number = 0;
  std::int32_t size = 0;        // inflated, as the record states it
  std::int32_t packedSize = 0;  // the zlib stream's length
  // SHA-256 of the inflated bytes, once computed; when the record cannot be inflated, why.
  std::optional<Sha256Digest> digest;
  std::string digestProblem;
  // The project path the entry came from, when a project names the entries.
  std::string listedPath;
  SourceState state = SourceState::kUnknown;
};

// The rows of records [first, end), numbered by their position in the package.
std::vector<PackageEntryRow> EntryRowsOf(const std::vector<RecordLocation>& records,
                                         std::size_t first, std::size_t end);

// "41.7%": packed size over size, one decimal; "-" for an empty entry.
std::string RatioText(const PackageEntryRow& row);
// packed size over size, 0 for an empty entry: the order the ratio column sorts by.
double PackedRatio(const PackageEntryRow& row);

// "same", "changed", "missing", or "" when unknown.
std::string SourceStateText(SourceState state);

// The digest as lower-case hex, the digest's problem when it could not be made, else "".
std::string DigestText(const PackageEntryRow& row);

// Sets each row's listed path from names (ProjectNames::lines into paths) and its state on
// disk; rows beyond the names, or all rows when the names did not match, get no path and an
// unknown state. Once stopped (asked before each row) returns true, false is returned and the
// rows are left part named: the caller drops them.
bool NameEntryRows(std::vector<PackageEntryRow>& rows, const ProjectNames& names,
                   const std::vector<std::string>& paths,
                   const std::function<bool()>& stopped = {});

// The state of the file at path against row: missing when nothing readable is there or it is
// a folder; changed when its size differs or, when the row's digest is known, its SHA-256
// does. A FIFO, device or socket reads as missing, never opened for content.
SourceState SourceStateOf(const PackageEntryRow& row, const std::string& path);

// Whether the row shows text (its number, counted from 1 as the window shows it, or its listed
// path) containing needle, as typed.
bool RowMatches(const PackageEntryRow& row, const std::string& needle);

}  // namespace tessor
