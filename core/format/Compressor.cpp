/*
 * Answers questions about a compressor from its table row: its name, the method and memory bounds
 * for a source size, and the text that names its exact versions and limit. CompressorVersionText
 * writes that text, and CompressorOfVersionText reads it by building a candidate from each row,
 * writing it out and comparing, so the two cannot disagree on the format. Nothing here compresses
 * or keeps state.
 */
#include "core/format/Compressor.h"

#include <algorithm>
#include <charconv>

#include "core/format/CompressorTable.h"
#include "core/format/PieceRule.h"
#include "core/format/PieceRun.h"

namespace tessor {
namespace {

constexpr std::string_view kLimitMark = " whole to ";

bool HoldsSourcesWhole(const CompressorRow& row) noexcept {
  return row.whole.codec->holdsSourceWhole;
}

// The row's name, its libraries' versions and the size of the pieces it deflates apart:
// "fast libdeflate 1.14 zlib 1.2.13 pieces 524288"; a row named after its one library, which
// deflates one stream, says the name once: "zlib 1.2.13".
std::string RowText(const CompressorRow& row) {
  std::string text = row.name;
  std::size_t pieceBytes = 0;
  const RecordCodec* previous = nullptr;
  for (const RecordCodec* codec : {row.whole.codec, row.streamed.codec}) {
    if (codec == previous) {
      continue;
    }
    previous = codec;
    if (std::string_view(codec->library) != row.name) {
      text += std::string(" ") + codec->library;
    }
    text += " " + codec->libraryVersion();
    // One figure stands for both codecs, the larger; it stays 0, and is left out of the text, when
    // neither works in pieces.
    pieceBytes = std::max(pieceBytes, codec->pieceBytes);
  }
  if (pieceBytes > 0) {
    text += " pieces " + std::to_string(pieceBytes);
  }
  return text;
}

}  // namespace

// Two zlib compressors with limits of 1 MiB and 120 MiB are equal, since their row has the same
// codec and level on both sides of the limit. Two fast ones are not: a 50 MiB source would go to
// zlib under the first and libdeflate under the second.
bool Compressor::operator==(const Compressor& other) const noexcept {
  return m_row == other.m_row && (m_largestWholeSource == other.m_largestWholeSource ||
                                  !HoldsSourcesWhole(CompressorTable::RowOf(*this)));
}

const char* CompressorName(Compressor compressor) noexcept {
  return CompressorTable::RowOf(compressor).name;
}

std::optional<Compressor> CompressorNamed(std::string_view name) noexcept {
  const auto rows = CompressorTable::Rows();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (name == rows[row].name) {
      return CompressorTable::OfRow(row);
    }
  }
  return std::nullopt;
}

std::string CompressorNamesJoined(std::string_view lastJoin) {
  const auto rows = CompressorTable::Rows();
  std::string text;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (row > 0) {
      text += row + 1 < rows.size() ? ", " : " " + std::string(lastJoin) + " ";
    }
    text += rows[row].name;
  }
  return text;
}

// The limit itself counts as whole: by default fast gives libdeflate a source of 125829120 bytes
// and zlib one a byte larger. The flag comes from the codec, not the size, so the zlib row reports
// false for both.
CompressionMethod MethodFor(Compressor compressor, std::uint64_t sourceSize) noexcept {
  const CodecChoice& choice = CompressorTable::ChoiceFor(compressor, sourceSize);
  return CompressionMethod{choice.codec->holdsSourceWhole, choice.level};
}

std::string CompressorVersionText(Compressor compressor) {
  const CompressorRow& row = CompressorTable::RowOf(compressor);
  std::string text = RowText(row);
  if (HoldsSourcesWhole(row)) {
    text += std::string(kLimitMark) + std::to_string(compressor.LargestWholeSource());
  }
  return text;
}

std::optional<Compressor> CompressorOfVersionText(std::string_view text) {
  const auto rows = CompressorTable::Rows();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    Compressor compressor = CompressorTable::OfRow(row);
    const std::size_t mark = text.rfind(kLimitMark);
    if (HoldsSourcesWhole(rows[row]) && mark != std::string_view::npos) {
      const std::string_view digits = text.substr(mark + kLimitMark.size());
      std::uint64_t limit = 0;
      // The result needs no check, because the comparison below catches every bad number. With no
      // digits or a value past 64 bits, limit stays 0 and is written back as "0"; "007" comes back
      // as "7" and "12x" as "12", so none of them matches.
      std::from_chars(digits.data(), digits.data() + digits.size(), limit);
      compressor = compressor.WithLargestWholeSource(limit);
    }
    // Written again, it must be the very text: no other spelling of a number is taken.
    if (CompressorVersionText(compressor) == text) {
      return compressor;
    }
  }
  return std::nullopt;
}

std::size_t LargestRecordFor(std::uint64_t sourceSize, Compressor compressor) noexcept {
  return CompressorTable::ChoiceFor(compressor, sourceSize)
      .codec->bound(static_cast<std::size_t>(sourceSize));
}

std::size_t LargestPiecesInFlightFor(std::uint64_t sourceSize, Compressor compressor) noexcept {
  const RecordCodec& codec = *CompressorTable::ChoiceFor(compressor, sourceSize).codec;
  if (codec.pieceBytes == 0) {
    return 0;
  }
  // Past kMostPiecesInFlight a larger source adds nothing, so the result stops growing with the
  // source.
  const std::uint64_t pieces = std::min<std::uint64_t>(PieceCount(sourceSize), kMostPiecesInFlight);
  // A piece's input with its primer (a source held whole lends its own), and its deflate data.
  const std::size_t input = codec.holdsSourceWhole ? 0 : codec.pieceBytes + kPieceDictionaryBytes;
  return static_cast<std::size_t>(pieces) * (input + codec.bound(codec.pieceBytes));
}

}  // namespace tessor
