#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tessor {

class RandomGenerator;
class SafeFileWriter;

// The options a package's header records, as the user chose them when the build began.
struct HeaderOptions {
  bool usePassword = false;
  std::string password;
  bool useCryptography = false;
  std::int32_t itemCount = 0;
};

// Writes the parts of a package in their order: the header, then one record per present item.
// A record is written whole (WriteRecord) or streamed (BeginRecord, AppendRecordData,
// EndRecord): its compressed size is patched in at the end, or, on a file that cannot go back
// (a device, a FIFO), the record is held until it ends. Either way an abandoned record leaves
// the package as it was before it began.
class PackageWriter {
 public:
  explicit PackageWriter(SafeFileWriter& file) : m_file(file) {}
  PackageWriter(const PackageWriter&) = delete;
  PackageWriter& operator=(const PackageWriter&) = delete;

  // The random draws come in the header's order: the option flags, the fixed filler, the
  // variable filler's length and its bytes.
  void WriteHeader(const HeaderOptions& options, RandomGenerator& generator);

  void BeginRecord(std::int32_t uncompressedSize);
  void AppendRecordData(const std::uint8_t* bytes, std::size_t count);
  // Throws EStreamError when the data does not fit the record's signed 32-bit size field.
  void EndRecord();
  // Drops the record begun last; the next record starts where it started.
  void AbandonRecord();

  // A record whose data is at hand; betweenPieces runs between pieces of tens of megabytes.
  void WriteRecord(std::int32_t uncompressedSize, std::span<const std::uint8_t> data,
                   const std::function<void()>& betweenPieces);

  // Where the next record starts, and how many data bytes the record begun last holds.
  std::uint64_t Offset() const noexcept;
  std::uint64_t RecordStart() const noexcept { return m_recordStart; }
  std::uint64_t RecordDataLength() const noexcept { return m_recordDataLength; }

 private:
  void WriteSizes(std::int32_t uncompressedSize, std::int32_t compressedSize);

  SafeFileWriter& m_file;
  std::uint64_t m_recordStart = 0;
  std::uint64_t m_recordDataLength = 0;
  std::int32_t m_heldUncompressedSize = 0;
  bool m_holding = false;  // the file cannot be patched: the record waits here
  std::vector<std::uint8_t> m_held;
};

}  // namespace tessor
