#include "core/format/LibdeflateCompressor.h"

#include <cstring>

#include "core/base/Errors.h"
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

std::unique_ptr<RecordCompressor> MakeLibdeflate(int level) {
  return std::make_unique<LibdeflateCompressor>(level);
}

}  // namespace

const RecordCodec kLibdeflateCodec{"libdeflate", WholeBufferLibraryVersion, true, WholeBufferBound,
                                   MakeLibdeflate};

LibdeflateCompressor::LibdeflateCompressor(int level) : m_level(level) {}

LibdeflateCompressor::~LibdeflateCompressor() = default;

std::uint8_t* LibdeflateCompressor::Begin(std::uint64_t sourceSize) {
  // What the entry before left, if it ended early.
  ReleaseIfLarge(m_input, m_inputRoom);
  ReleaseIfLarge(m_output, m_outputRoom);
  m_size = 0;
  m_taken = 0;
  m_produced = 0;
  if (!m_deflater) {
    m_deflater = std::make_unique<WholeBufferDeflater>(m_level);
  }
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

void LibdeflateCompressor::Finish(CompressedOutput& output) {
  const std::size_t room = WholeBufferBound(m_size);
  if (!EnsureRoom(m_output, m_outputRoom, room)) {
    ReleaseIfLarge(m_input, m_inputRoom);
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  const std::size_t produced = m_deflater->Compress(m_input.get(), m_size, m_output.get(), room);
  // A large source goes before the output is handed on, so an output that keeps a copy never
  // holds it beside both buffers.
  ReleaseIfLarge(m_input, m_inputRoom);
  output.Append(m_output.get(), produced);
  m_produced = produced;
  ReleaseIfLarge(m_output, m_outputRoom);
}

}  // namespace tessor
