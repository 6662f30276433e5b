#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/format/Compressor.h"
#include "core/format/RecordCompressor.h"

namespace tessor {

// A codec at a level.
struct CodecChoice {
  const RecordCodec* codec;
  int level;
};

// One choice the user can make: everything the program knows of it. Adding a compressor takes
// its codec (a RecordCodec beside its RecordCompressor) and one row here.
struct CompressorRow {
  const char* name;      // on the command line and in the setting file
  CodecChoice whole;     // for a source up to the compressor's limit
  CodecChoice streamed;  // for a larger one: it must not hold the source whole
};

class CompressorTable {
 public:
  static std::span<const CompressorRow> Rows() noexcept;
  static const CompressorRow& RowOf(Compressor compressor) noexcept;
  // The compressor of a row, with the default limit.
  static Compressor OfRow(std::size_t row) noexcept;
  // The codec and level that make the record of a source of that size.
  static const CodecChoice& ChoiceFor(Compressor compressor, std::uint64_t sourceSize) noexcept;
};

}  // namespace tessor
