#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/format/Compressor.h"
#include "core/format/EntryDeflater.h"
#include "core/io/ReadableFile.h"
#include "core/records/RecordMaker.h"
#include "core/records/RecordPacing.h"
#include "core/records/RecordSink.h"

namespace tessor::testing {

// A record's parts as the record maker hands them over, kept as text.
class TextRecordSink final : public RecordSink {
 public:
  void Begin(std::int32_t size, std::size_t) override {
    uncompressedSize = size;
    ++begun;
  }
  void Append(const std::uint8_t* bytes, std::size_t count) override {
    data.append(reinterpret_cast<const char*>(bytes), count);
  }
  void End() override { ++ended; }
  void Abandon() override {
    data.clear();
    ++abandoned;
  }

  std::string data;
  std::int32_t uncompressedSize = -1;
  int begun = 0;
  int ended = 0;
  int abandoned = 0;
};

// Counts the pauses between pieces and remembers the last share of the source that was in.
class CountingPacing final : public RecordPacing {
 public:
  void BetweenPieces() override { ++pauses; }
  void SourceBytesTaken(std::uint64_t bytes) override {
    ++piecesTaken;
    lastTaken = bytes;
  }

  int pauses = 0;
  int piecesTaken = 0;
  std::uint64_t lastTaken = 0;
};

// The record the compressors make of the file at path, deflated with nothing to copy.
inline std::string DeflatedRecordOf(const std::string& path, Compressor compressor,
                                    std::unique_ptr<EntryDeflater>& compressors) {
  TextRecordSink sink;
  CountingPacing pacing;
  RecordMaker(compressor, nullptr, false, compressors)
      .Make(OpenRegularFileWithInfo(path), sink, pacing);
  return sink.data;
}

}  // namespace tessor::testing
