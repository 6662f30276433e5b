/*
 * Parses a package in two stages. Construction reads the header and then hops from one record's
 * sizes to the next, noting where each lies without touching its data; InflateRecord later
 * decompresses one record on request, using the locations found by the walk. A bad header stops
 * construction with an exception, whereas a break in the chain of records is kept in m_walkProblem
 * so that the records before it stay usable. Odd but readable header values are reported by
 * HeaderProblems alone.
 */
#include "core/format/PackageReader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/Hex.h"
#include "core/base/LittleEndian.h"
#include "core/format/PackageFormat.h"
#include "core/format/PackageFormatError.h"

namespace tessor {
namespace {

// Both buffers of the inflate loop; the only memory a record costs besides zlib's own state.
constexpr std::size_t kChunkSize = 64 * 1024;

std::string RecordName(std::size_t index) {
  return "record " + std::to_string(index);
}

bool FlagInRange(std::uint8_t flag) {
  return flag <= package::kOptionOffDraws;
}

// A filler byte of 255 is one that the generator cannot draw.
void CheckFiller(const std::string& filler, std::uint64_t offset, const char* name,
                 std::vector<PackageProblem>& problems) {
  // One problem is reported per filler, placed at the first such byte, with the total in its text.
  // If the fixed filler, which starts at offset 19, has its first 255 at index 5, the offset given
  // is 24.
  const auto first = filler.find('\xff');
  if (first == std::string::npos) {
    return;
  }
  const auto count = std::count(filler.begin(), filler.end(), '\xff');
  problems.push_back({offset + first, std::string(name) + " holds the byte 255 " +
                                          std::to_string(count) +
                                          " time(s); a build writes only 0 to 254"});
}

// Releases zlib's state on every way out of InflateRecord.
class InflateStream {
 public:
  // A throw here skips the destructor, which is right: a failed inflateInit leaves no state to
  // end.
  InflateStream() {
    const int result = ::inflateInit(&m_stream);
    if (result == Z_MEM_ERROR) {
      throw EOutOfMemory(kOutOfMemoryMessage);
    }
    if (result != Z_OK) {
      throw EStreamError("zlib cannot start inflating");
    }
  }
  // zlib's state points back to its own z_stream, so a copy would not work and would be ended
  // twice.
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  ~InflateStream() { ::inflateEnd(&m_stream); }
  z_stream& Get() noexcept { return m_stream; }

 private:
  // Zeroed because inflateInit reads the allocator fields and the input fields; null allocators
  // select zlib's own.
  z_stream m_stream{};
};

}  // namespace

PackageReader::PackageReader(const ByteSource& source) : PackageReader(source, RecordObserver{}) {}

PackageReader::PackageReader(const ByteSource& source, const RecordObserver& onRecord)
    : m_source(source), m_fileSize(source.Size()) {
  // The order matters: the walk starts at m_header.length, which ReadHeader sets.
  ReadHeader();
  WalkRecords(onRecord);
}

void PackageReader::ReadHeader() {
  if (m_fileSize == 0) {
    throw EPackageFormatError(0, "the file is empty; a package header takes at least " +
                                     std::to_string(package::kMinHeaderLength) + " bytes");
  }
  std::uint8_t signature = 0;
  m_source.ReadAt(0, &signature, 1);
  // Checked before the minimum length, so that a short file of another kind is reported by its
  // signature and not as a cut package.
  if (signature != package::kSignature) {
    throw EPackageFormatError(0, "signature is " + HexByte(signature) + ", a package starts with " +
                                     HexByte(package::kSignature));
  }
  if (m_fileSize < package::kMinHeaderLength) {
    throw EPackageFormatError(m_fileSize, "the file ends after " + std::to_string(m_fileSize) +
                                              " bytes, inside the header (it takes at least " +
                                              std::to_string(package::kMinHeaderLength) + ")");
  }
  // Everything up to and including the filler length sits at fixed offsets, 276 bytes in all. The
  // check against the 344-byte minimum above guarantees that they are there.
  std::array<std::uint8_t, package::kVariableFillerOffset> fixed{};
  m_source.ReadAt(0, fixed.data(), fixed.size());
  m_header.signature = fixed[0];
  m_header.passwordFlag = fixed[package::kPasswordFlagOffset];
  std::copy_n(fixed.begin() + package::kDigestOffset, package::kDigestLength,
              m_header.digest.begin());
  m_header.cryptographyFlag = fixed[package::kCryptographyFlagOffset];
  m_header.fixedFiller.assign(
      reinterpret_cast<const char*>(fixed.data()) + package::kFixedFillerOffset,
      package::kFixedFillerLength);
  m_header.fillerLength = fixed[package::kFillerLengthOffset];

  // The length byte is used as stored, even outside 64 to 191, so the header may be 280 to 535
  // bytes long. That is why the file size is checked a second time; HeaderProblems reports the odd
  // value.
  m_header.length = package::kHeaderBaseLength + m_header.fillerLength;
  if (m_fileSize < m_header.length) {
    throw EPackageFormatError(m_fileSize, "the file ends after " + std::to_string(m_fileSize) +
                                              " bytes, inside the header (filler length " +
                                              std::to_string(m_header.fillerLength) + " makes it " +
                                              std::to_string(m_header.length) + " bytes long)");
  }
  m_header.variableFiller.resize(m_header.fillerLength);
  m_source.ReadAt(package::kVariableFillerOffset, m_header.variableFiller.data(),
                  m_header.fillerLength);
  std::uint8_t count[4] = {};
  // The item count is the header's last four bytes: with a filler of 64 the header is 344 bytes
  // long and the count is at 340.
  m_source.ReadAt(m_header.length - 4, count, sizeof count);
  m_header.itemCount = Int32At(count);
}

// Each turn moves the offset on by at least the 8 bytes of sizes, so the loop ends even when the
// compressed sizes are all zero. The item count plays no part here; the file's end alone stops the
// walk.
void PackageReader::WalkRecords(const RecordObserver& onRecord) {
  std::uint64_t offset = m_header.length;
  while (offset < m_fileSize) {
    const std::size_t index = m_records.size();
    const std::uint64_t left = m_fileSize - offset;
    if (left < package::kRecordSizesLength) {
      m_walkProblem =
          PackageProblem{offset, RecordName(index) + " is cut: the file ends " +
                                     std::to_string(left) + " byte(s) into its 8 bytes of sizes"};
      return;
    }
    std::uint8_t sizes[package::kRecordSizesLength] = {};
    m_source.ReadAt(offset, sizes, sizeof sizes);
    RecordLocation record{offset, Int32At(sizes), Int32At(sizes + 4)};
    // Must come before the cast to unsigned below, where a negative size would turn into a huge
    // one. A negative uncompressed size does not hinder the walk and is refused only by
    // InflateRecord.
    if (record.compressedSize < 0) {
      m_walkProblem =
          PackageProblem{offset + 4, RecordName(index) + ": compressed size " +
                                         std::to_string(record.compressedSize) + " is negative"};
      return;
    }
    const std::uint64_t dataLeft = left - package::kRecordSizesLength;
    // Compared with the bytes left, not by adding to the offset. With 100 bytes left, 92 may be
    // data, so a stated size of 93 ends the walk.
    if (static_cast<std::uint64_t>(record.compressedSize) > dataLeft) {
      m_walkProblem = PackageProblem{
          offset + 4, RecordName(index) + " is cut or its compressed size is wrong: it says " +
                          std::to_string(record.compressedSize) + " bytes, only " +
                          std::to_string(dataLeft) + " follow"};
      return;
    }
    // Stored only after its whole extent is known to lie inside the file, which is what lets
    // InflateRecord read it without checking bounds again.
    m_records.push_back(record);
    if (onRecord) {
      onRecord(index, record);
    }
    offset = record.EndOffset();
  }
}

// The checks run in file order, so the problems come out by rising offset.
std::vector<PackageProblem> PackageReader::HeaderProblems() const {
  std::vector<PackageProblem> problems;
  if (!FlagInRange(m_header.passwordFlag)) {
    problems.push_back({package::kPasswordFlagOffset, "password flag is " +
                                                          std::to_string(m_header.passwordFlag) +
                                                          "; a build writes 0 or 1 to 16"});
  }
  if (!FlagInRange(m_header.cryptographyFlag)) {
    problems.push_back({package::kCryptographyFlagOffset,
                        "cryptography flag is " + std::to_string(m_header.cryptographyFlag) +
                            "; a build writes 0 or 1 to 16"});
  }
  CheckFiller(m_header.fixedFiller, package::kFixedFillerOffset, "fixed filler", problems);
  const unsigned fillerLength = m_header.fillerLength;
  if (fillerLength < package::kMinVariableFiller ||
      fillerLength >= package::kMinVariableFiller + package::kVariableFillerDraws) {
    problems.push_back(
        {package::kFillerLengthOffset,
         "filler length is " + std::to_string(fillerLength) + "; a build writes 64 to 191"});
  }
  CheckFiller(m_header.variableFiller, package::kVariableFillerOffset, "variable filler", problems);
  const std::uint64_t countOffset = m_header.length - 4;
  // Handling counts below 1 first keeps a negative count out of the unsigned comparison that
  // follows. Fewer records than items is no problem, as the count includes missing items.
  if (m_header.itemCount < 1) {
    problems.push_back({countOffset, "item count is " + std::to_string(m_header.itemCount) +
                                         "; a build writes 1 or more"});
  } else if (m_records.size() > static_cast<std::uint64_t>(m_header.itemCount)) {
    problems.push_back({countOffset, "item count " + std::to_string(m_header.itemCount) +
                                         " is less than the " + std::to_string(m_records.size()) +
                                         " records that follow"});
  }
  return problems;
}

// The sink gets data before the stream's end and checksum have been checked, so what it received
// counts as valid only once this returns. An index outside Records() throws std::out_of_range from
// at().
void PackageReader::InflateRecord(std::size_t index, const Sink& sink) const {
  const RecordLocation& record = m_records.at(index);
  const std::string name = RecordName(index);
  if (record.uncompressedSize < 0) {
    throw EPackageFormatError(
        record.offset,
        name + ": uncompressed size " + std::to_string(record.uncompressedSize) + " is negative");
  }
  if (record.compressedSize < package::kMinCompressedSize) {
    throw EPackageFormatError(record.offset + 4,
                              name + ": compressed size " + std::to_string(record.compressedSize) +
                                  " is below " + std::to_string(package::kMinCompressedSize) +
                                  ", too short for a zlib stream");
  }
  const auto compressed = static_cast<std::uint64_t>(record.compressedSize);
  const auto expected = static_cast<std::uint64_t>(record.uncompressedSize);
  // Always throws, so no code after a call to it runs. The offset is that of the record's start,
  // wherever in the data the fault shows.
  auto fail = [&](const std::string& what) {
    throw EPackageFormatError(record.offset, name + ": " + what);
  };

  // A small record gets a small buffer: 20 compressed bytes take 20. It is never empty, since
  // sizes below 8 were refused above.
  std::vector<std::uint8_t> input(
      static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, compressed)));
  std::vector<std::uint8_t> output(kChunkSize);
  InflateStream inflater;
  z_stream& stream = inflater.Get();
  std::uint64_t fed = 0;
  std::uint64_t produced = 0;
  for (;;) {
    // Refilled only when zlib has used up the last piece; reading sooner would overwrite input
    // that next_in still points to.
    if (stream.avail_in == 0 && fed < compressed) {
      const auto piece =
          static_cast<std::size_t>(std::min<std::uint64_t>(input.size(), compressed - fed));
      m_source.ReadAt(record.DataOffset() + fed, input.data(), piece);
      fed += piece;
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(piece);
    }
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = ::inflate(&stream, Z_NO_FLUSH);
    const std::size_t got = output.size() - stream.avail_out;
    // Checked before the bytes are handed on: a hostile record cannot make us write or hold
    // more than it claims.
    if (got > expected - produced) {
      fail("inflates to more than its uncompressed size " + std::to_string(expected));
    }
    if (got > 0) {
      sink(output.data(), got);
      produced += got;
    }
    // inflate reports the end only after the stream's Adler-32 checksum has matched, so no
    // separate check is needed.
    if (result == Z_STREAM_END) {
      break;
    }
    if (result == Z_OK) {
      continue;
    }
    // This result means that inflate could make no progress. The output buffer is emptied on each
    // turn, so input is what it lacks, and that is fatal once the whole record has been fed.
    if (result == Z_BUF_ERROR && stream.avail_in == 0) {
      if (fed == compressed) {
        fail("the zlib stream is cut: its " + std::to_string(compressed) +
             " bytes end before the stream does");
      }
      continue;  // the next piece of input comes at the top of the loop
    }
    if (result == Z_MEM_ERROR) {
      throw EOutOfMemory(kOutOfMemoryMessage);
    }
    // Counted from the start of the record's data, not of the file.
    const std::uint64_t at = stream.total_in;
    fail(std::string("not valid zlib data at byte ") + std::to_string(at) + " of its data (" +
         (stream.msg != nullptr ? stream.msg : "zlib error " + std::to_string(result)) + ")");
  }
  // Bytes left over are those zlib did not take plus those never read. For 70000 compressed bytes
  // whose stream ends 10 early, all were fed and avail_in is 10, so the message says 69990.
  const std::uint64_t unused = stream.avail_in + (compressed - fed);
  if (unused != 0) {
    fail("the zlib stream ends after " + std::to_string(compressed - unused) + " of its " +
         std::to_string(compressed) + " bytes");
  }
  // Only a shortfall can get here, as an excess was refused inside the loop.
  if (produced != expected) {
    fail("inflates to " + std::to_string(produced) + " bytes, its uncompressed size says " +
         std::to_string(expected));
  }
}

}  // namespace tessor
