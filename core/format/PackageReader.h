#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/format/PackageLayout.h"
#include "core/io/ByteSource.h"

namespace tessor {

// Reads a package file back: the header, where each record lies, and each record's content.
// Every size in the file is checked against the file's own length before it is used, so a cut
// or hostile file costs no more memory and time than its length justifies.
class PackageReader {
 public:
  using Sink = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

  // Reads the header and walks the records' sizes. Throws EPackageFormatError when there is no
  // header to speak of (shorter than its fields, wrong signature); EReadError when the source
  // fails. The source must outlive the reader.
  explicit PackageReader(const ByteSource& source);
  // As above, handing each record to onRecord as the walk finds it, so a caller can show the
  // first records of a long package before the walk ends. Throws whatever onRecord throws.
  using RecordObserver = std::function<void(std::size_t index, const RecordLocation& record)>;
  PackageReader(const ByteSource& source, const RecordObserver& onRecord);

  const PackageHeader& Header() const noexcept { return m_header; }
  const std::vector<RecordLocation>& Records() const noexcept { return m_records; }
  std::uint64_t FileSize() const noexcept { return m_fileSize; }
  // Set when the records do not end exactly at the end of the file: the record that is cut or
  // whose sizes cannot be followed. Records() holds those before it.
  const std::optional<PackageProblem>& WalkProblem() const noexcept { return m_walkProblem; }

  // Header fields outside the values a build writes: flags, filler bytes and length, item count,
  // and more records than items.
  std::vector<PackageProblem> HeaderProblems() const;

  // Inflates record index, handing its content to sink in pieces, in order. Throws
  // EPackageFormatError naming the record when its sizes are out of range or its data is not
  // exactly one complete zlib stream (checksum included) of the stated uncompressed size;
  // output beyond that size is never produced.
  void InflateRecord(std::size_t index, const Sink& sink) const;

 private:
  void ReadHeader();
  void WalkRecords(const RecordObserver& onRecord);

  const ByteSource& m_source;
  std::uint64_t m_fileSize = 0;
  PackageHeader m_header;
  std::vector<RecordLocation> m_records;
  std::optional<PackageProblem> m_walkProblem;
};

}  // namespace tessor
