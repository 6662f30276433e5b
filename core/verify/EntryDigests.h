#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "core/base/Sha256.h"
#include "core/format/PackageLayout.h"
#include "core/format/PackageReader.h"
#include "core/io/ByteSource.h"

namespace tessor {

// What one record holds, reduced to digests: two records with equal content digests inflate to
// the same bytes, whatever compressor made them; equal stored digests mean equal bytes on disk.
struct EntryDigest {
  Sha256Digest content{};  // of the inflated bytes
  Sha256Digest stored{};   // of the record as stored: its two sizes and its zlib stream
  // Set when the record cannot be inflated: the reader's own words and where it went wrong;
  // the digests are then meaningless.
  std::optional<PackageProblem> problem;
};

// Digests every record the reader found, on up to `workers` threads (at least one), each taking
// the next record not yet taken, so a large record does not hold up the small ones behind it.
// Memory stays bounded by the workers' inflate windows whatever the records' sizes; the result
// is in record order for any number of workers. A damaged record is a problem in its entry, not
// a failure. Throws EReadError when the file cannot be read, EOutOfMemory; the first such
// failure stops every worker. Once `stopped` (asked from every worker between records) returns
// true, no further record is started and the result's later entries stay as they were made;
// the caller that asked knows to drop them.
std::vector<EntryDigest> DigestEntries(const PackageReader& reader, const ByteSource& source,
                                       unsigned workers, const std::function<bool()>& stopped = {});

// The worker count to use when the user names none: the processors this process may run on.
unsigned DefaultDigestWorkers();

}  // namespace tessor
