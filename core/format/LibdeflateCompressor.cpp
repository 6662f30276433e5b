#include "core/format/LibdeflateCompressor.h"

#include <algorithm>
#include <cstring>

#include "core/base/Errors.h"
#include "core/format/PieceRule.h"
#include "core/format/WholeBufferDeflater.h"

namespace tessor {
namespace {

// The largest buffer of a source held whole, or of its output, that is kept for the next entry.
constexpr std::size_t kKeptWholeBufferBytes = std::size_t{4} << 20;

// Makes block hold at least size bytes, contents not kept; false, with block released, when
// the memory cannot be had.
bool EnsureRoom(ByteBlock& block, std::size_t& room, std::size_t size) {
  if (block && room >= size) {
    return true;
  }
  block.reset();
  room = 0;
  // One spare byte, so that an empty source still has a buffer.
  block.reset(static_cast<std::uint8_t*>(AllocateBytes(size + 1)));
  if (!block) {
    return false;
  }
  room = size + 1;
  return true;
}

void ReleaseIfLarge(ByteBlock& block, std::size_t& room) noexcept {
  if (room > kKeptWholeBufferBytes) {
    block.reset();
    room = 0;
  }
}

std::unique_ptr<RecordCompressor> MakeLibdeflate(int level, PieceWorkers* workers) {
  return std::make_unique<LibdeflateCompressor>(level, workers);
}

std::size_t PiecedLibdeflateBound(std::size_t sourceSize) noexcept {
  return PiecedStreamBound(sourceSize, LibdeflatePieceBound);
}

}  // namespace

const RecordCodec kLibdeflateCodec{"libdeflate",   WholeBufferLibraryVersion,
                                   true,           PiecedLibdeflateBound,
                                   MakeLibdeflate, kCompressionPieceBytes};

LibdeflateCompressor::LibdeflateCompressor(int level, PieceWorkers* workers)
    : m_level(level), m_run(workers, m_workspace, MakeLibdeflatePieceDeflater, level) {}

LibdeflateCompressor::~LibdeflateCompressor() = default;

std::uint8_t* LibdeflateCompressor::Begin(std::uint64_t sourceSize) {
  // What the entry before left, if it ended early.
  ReleaseIfLarge(m_input, m_inputRoom);
  ReleaseIfLarge(m_output, m_outputRoom);
  m_size = 0;
  m_taken = 0;
  m_produced = 0;
  m_workspace.DeflaterFor(MakeLibdeflatePieceDeflater, m_level);
  if (!EnsureRoom(m_input, m_inputRoom, static_cast<std::size_t>(sourceSize))) {
    throw EStreamError(kStreamGrowthMessage);  // as a source that does not fit in memory
  }
  m_size = static_cast<std::size_t>(sourceSize);
  return m_input.get();
}

void LibdeflateCompressor::Take(const std::uint8_t* input, std::size_t size, CompressedOutput&) {
  if (!m_input || size > m_size - m_taken) {
    throw EStreamError(kStreamGrowthMessage);
  }
  std::memcpy(m_input.get() + m_taken, input, size);
  m_taken += size;
}

void LibdeflateCompressor::Finish(CompressedOutput& output,
                                  const std::function<void()>& betweenPieces) {
  if (!EnsureRoom(m_output, m_outputRoom, PiecedLibdeflateBound(m_size))) {
    ReleaseIfLarge(m_input, m_inputRoom);
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  std::size_t produced = 0;
  try {
    produced = DeflateInPieces(betweenPieces);
  } catch (...) {
    m_run.Abandon();
    ReleaseIfLarge(m_input, m_inputRoom);
    ReleaseIfLarge(m_output, m_outputRoom);
    throw;
  }
  // A large source goes before the output is handed on, so an output that keeps a copy never
  // holds it beside both buffers.
  ReleaseIfLarge(m_input, m_inputRoom);
  output.Append(m_output.get(), produced);
  m_produced = produced;
  ReleaseIfLarge(m_output, m_outputRoom);
}

std::size_t LibdeflateCompressor::DeflateInPieces(const std::function<void()>& betweenPieces) {
  std::uint8_t* const stream = m_output.get();
  WriteZlibHeader(m_level, stream);
  std::size_t produced = 2;
  std::uint32_t adler = FirstAdler();
  const PieceRun::Deliver deliver = [&](const std::vector<std::uint8_t>& deflated,
                                        std::uint32_t pieceAdler, std::size_t size) {
    std::memcpy(stream + produced, deflated.data(), deflated.size());
    produced += deflated.size();
    adler = CombinedAdler(adler, pieceAdler, size);
  };
  std::size_t start = 0;
  do {
    SourcePiece piece;
    piece.input = m_input.get() + start;
    piece.size = std::min(kCompressionPieceBytes, m_size - start);
    start += piece.size;
    piece.last = start == m_size;
    if (betweenPieces) {
      betweenPieces();
    }
    m_run.Add(piece, nullptr, deliver);
  } while (start < m_size);
  m_run.Drain(deliver, betweenPieces);
  WriteZlibTrailer(adler, stream + produced);
  return produced + 4;
}

}  // namespace tessor
