#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tessor {

class PieceWorkers;

// Where a compressor's output goes, piece by piece, as it is produced.
class CompressedOutput {
 public:
  virtual void Append(const std::uint8_t* bytes, std::size_t count) = 0;

 protected:
  ~CompressedOutput() = default;
};

// One library compressing one entry after another at a fixed level, each into one zlib stream
// (RFC 1950), keeping its working state from entry to entry: the same bytes as a fresh state
// per entry, without setting up its working memory each time.
class RecordCompressor {
 public:
  virtual ~RecordCompressor() = default;

  // Starts a new entry of sourceSize bytes; whatever the previous one left is forgotten. Gives
  // the place for all of its input when the compressor takes the source whole: the caller then
  // puts the sourceSize bytes there (or hands them to Take) before Finish. nullptr when it
  // takes its input in pieces through Take. Throws EOutOfMemory, or EStreamError when a source
  // to be held whole finds no memory.
  virtual std::uint8_t* Begin(std::uint64_t sourceSize) = 0;
  // The next piece of the entry's input. Throws EOutOfMemory, or EStreamError when the
  // compression fails otherwise or more input comes than Begin announced for a source held
  // whole.
  virtual void Take(const std::uint8_t* input, std::size_t size, CompressedOutput& output) = 0;
  // Ends the entry's stream, handing the rest of it to output; a source held whole reaches
  // output in one piece, so that a keeper of the stream can take it at its exact size. A
  // compressor that works in pieces calls betweenPieces (when not empty) before each, which may
  // throw to stop it; the entry is then given up.
  virtual void Finish(CompressedOutput& output, const std::function<void()>& betweenPieces) = 0;
  void Finish(CompressedOutput& output) { Finish(output, {}); }
  // Bytes produced for the current entry so far.
  virtual std::uint64_t Produced() const noexcept = 0;
};

// A compression library as the compressor table names it.
struct RecordCodec {
  const char* library;  // its name in the record cache's version text
  std::string (*libraryVersion)();
  bool holdsSourceWhole;
  // The most bytes its stream of a source of that size can take at any level.
  std::size_t (*bound)(std::size_t sourceSize) noexcept;
  // Throws EOutOfMemory when its working memory cannot be had. workers: where a codec that
  // works in pieces deflates them besides the calling thread; nullptr, on that thread alone.
  std::unique_ptr<RecordCompressor> (*make)(int level, PieceWorkers* workers);
  // The size of the pieces it deflates apart and joins, part of what its records depend on; 0
  // for one stream from the first byte to the last.
  std::size_t pieceBytes;
};

}  // namespace tessor
