/*
 * Writes a package front to back through one SafeFileWriter: the header first, then the records. A
 * streamed record goes straight to the file with a zero compressed size that EndRecord patches,
 * or, when the file cannot be patched, gathers in m_held and leaves through WriteRecord.
 * m_holding, set in BeginRecord, picks the path for the calls that follow, and m_recordStart marks
 * where to patch or cut back.
 */
#include "core/format/PackageWriter.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/base/Errors.h"
#include "core/base/LittleEndian.h"
#include "core/base/Md5.h"
#include "core/base/RandomGenerator.h"
#include "core/format/PackageFormat.h"
#include "core/io/SafeFileWriter.h"

namespace tessor {
namespace {

void WriteByte(SafeFileWriter& file, std::uint8_t value) {
  file.Write(&value, 1);
}

void WriteInt32(SafeFileWriter& file, std::int32_t value) {
  const std::array<std::uint8_t, 4> bytes = Int32Bytes(value);
  file.Write(bytes.data(), bytes.size());
}

// Zero is kept for an option that is on, hence the + 1 on the draw. An option that is on takes no
// draw, so the generator's later values depend on the flags.
std::uint8_t OptionFlag(bool optionOn, RandomGenerator& generator) {
  return optionOn ? package::kOptionOn
                  : static_cast<std::uint8_t>(generator.Below(package::kOptionOffDraws) + 1);
}

void WriteFiller(SafeFileWriter& file, std::size_t length, RandomGenerator& generator) {
  for (std::size_t i = 0; i < length; ++i) {
    WriteByte(file, static_cast<std::uint8_t>(generator.Below(package::kFillerByteDraws)));
  }
}

// The package stores a record's length as a signed 32-bit field; an output that does not fit
// (only for incompressible inputs within a few bytes of 2 GiB) cannot be stored.
std::int32_t StoredLength(std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    throw EStreamError(kStreamGrowthMessage);
  }
  return static_cast<std::int32_t>(length);
}

}  // namespace

void PackageWriter::WriteHeader(const HeaderOptions& options, RandomGenerator& generator) {
  WriteByte(m_file, package::kSignature);
  WriteByte(m_file, OptionFlag(options.usePassword, generator));
  // Written whether or not the password option is on, since the fields after it have fixed
  // offsets.
  const Md5Digest digest = Md5Of(options.password);
  m_file.Write(digest.data(), digest.size());
  WriteByte(m_file, OptionFlag(options.useCryptography, generator));
  WriteFiller(m_file, package::kFixedFillerLength, generator);
  // Draws of 0 to 127 become 64 to 191, which fits the single length byte.
  const auto fillerLength = static_cast<std::uint8_t>(
      generator.Below(package::kVariableFillerDraws) + package::kMinVariableFiller);
  WriteByte(m_file, fillerLength);
  WriteFiller(m_file, fillerLength, generator);
  WriteInt32(m_file, options.itemCount);
}

std::uint64_t PackageWriter::Offset() const noexcept {
  return m_file.Offset();
}

void PackageWriter::WriteSizes(std::int32_t uncompressedSize, std::int32_t compressedSize) {
  WriteInt32(m_file, uncompressedSize);
  WriteInt32(m_file, compressedSize);
}

void PackageWriter::BeginRecord(std::int32_t uncompressedSize) {
  m_recordStart = m_file.Offset();
  m_recordDataLength = 0;
  m_holding = !m_file.CanPatch();
  if (m_holding) {
    m_heldUncompressedSize = uncompressedSize;
    m_held.clear();
    return;
  }
  // The compressed size is known only at the end; EndRecord patches it in.
  WriteSizes(uncompressedSize, 0);
}

void PackageWriter::AppendRecordData(const std::uint8_t* bytes, std::size_t count) {
  m_recordDataLength += count;
  if (m_holding) {
    m_held.insert(m_held.end(), bytes, bytes + count);
  } else {
    m_file.Write(bytes, count);
  }
}

void PackageWriter::EndRecord() {
  // Comes before any change of state, so that when it throws the record is still open and
  // AbandonRecord can drop it.
  const std::int32_t length = StoredLength(m_recordDataLength);
  if (m_holding) {
    m_holding = false;
    // Moved into a local so that the held memory is freed when this returns.
    const std::vector<std::uint8_t> held = std::move(m_held);
    m_held.clear();
    WriteRecord(m_heldUncompressedSize, held, [] {});
    return;
  }
  const std::array<std::uint8_t, 4> bytes = Int32Bytes(length);
  m_file.Patch(m_recordStart + package::kCompressedSizeOffset, bytes.data(), bytes.size());
}

void PackageWriter::AbandonRecord() {
  if (m_holding) {
    m_holding = false;
    m_held.clear();
  } else {
    // Cuts off the sizes along with the data, as m_recordStart is where the sizes begin.
    m_file.DropFrom(m_recordStart);
  }
  m_recordDataLength = 0;
}

void PackageWriter::WriteRecord(std::int32_t uncompressedSize, std::span<const std::uint8_t> data,
                                const std::function<void()>& betweenPieces) {
  const std::int32_t length = StoredLength(data.size());
  // Set before the first byte goes out, for AbandonRecord to cut from if writing stops partway.
  m_recordStart = m_file.Offset();
  m_recordDataLength = data.size();
  WriteSizes(uncompressedSize, length);
  constexpr std::size_t kWritePiece = std::size_t{4} << 20;
  // The callback also runs after the last piece: 9 MiB goes out as 4, 4 and 1 with three calls,
  // and empty data makes none.
  for (std::size_t done = 0; done < data.size(); done += kWritePiece) {
    m_file.Write(data.data() + done, std::min(kWritePiece, data.size() - done));
    betweenPieces();
  }
}

}  // namespace tessor
