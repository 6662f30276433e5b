#include "core/format/PiecedZlibCompressor.h"

#include <zlib.h>

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "core/base/Errors.h"
#include "core/format/PieceRule.h"

namespace tessor {
namespace {

std::string ZlibLibraryVersion() {
  return zlibVersion();
}

std::size_t PiecedZlibBound(std::size_t sourceSize) noexcept {
  return PiecedStreamBound(sourceSize, ZlibPieceBound);
}

std::unique_ptr<RecordCompressor> MakePiecedZlib(int level, PieceWorkers* workers) {
  return std::make_unique<PiecedZlibCompressor>(level, workers);
}

// Runs work; when it fails, the pieces still in flight are given up before the error goes on, so
// no worker writes into a record that is no longer wanted.
template <typename Work>
void AbandonRunOnFailure(PieceRun& run, Work&& work) {
  try {
    work();
  } catch (const std::bad_alloc&) {
    run.Abandon();
    throw EOutOfMemory(kOutOfMemoryMessage);
  } catch (...) {
    run.Abandon();
    throw;
  }
}

}  // namespace

const RecordCodec kPiecedZlibCodec{"zlib",          ZlibLibraryVersion, false,
                                   PiecedZlibBound, MakePiecedZlib,     kCompressionPieceBytes};

PiecedZlibCompressor::PiecedZlibCompressor(int level, PieceWorkers* workers)
    : m_level(level), m_run(workers, m_workspace, MakeZlibPieceDeflater, level) {
  // The calling thread's deflater now, so that a compressor that cannot work fails here.
  m_workspace.DeflaterFor(MakeZlibPieceDeflater, level);
}

PiecedZlibCompressor::~PiecedZlibCompressor() = default;

std::uint8_t* PiecedZlibCompressor::Begin(std::uint64_t) {
  m_run.Abandon();  // what the entry before left, if it ended early
  m_filling.clear();
  m_dictionarySize = 0;
  m_adler = FirstAdler();
  m_produced = 0;
  return nullptr;
}

PieceRun::Deliver PiecedZlibCompressor::DeliverTo(CompressedOutput& output) {
  return [this, &output](const std::vector<std::uint8_t>& deflated, std::uint32_t adler,
                         std::size_t size) {
    if (m_produced == 0) {
      std::uint8_t header[2];
      WriteZlibHeader(m_level, header);
      output.Append(header, sizeof header);
      m_produced = sizeof header;
    }
    output.Append(deflated.data(), deflated.size());
    m_produced += deflated.size();
    m_adler = CombinedAdler(m_adler, adler, size);
  };
}

void PiecedZlibCompressor::HandIn(bool last, CompressedOutput& output) {
  auto owned = std::make_shared<std::vector<std::uint8_t>>(std::move(m_filling));
  SourcePiece piece;
  piece.dictionary = owned->data();
  piece.dictionarySize = m_dictionarySize;
  piece.input = owned->data() + m_dictionarySize;
  piece.size = owned->size() - m_dictionarySize;
  piece.last = last;
  // The next piece is primed with the end of this one.
  const std::size_t primer = std::min(owned->size(), kPieceDictionaryBytes);
  m_filling.assign(owned->end() - static_cast<std::ptrdiff_t>(primer), owned->end());
  m_dictionarySize = primer;
  m_run.Add(piece, std::move(owned), DeliverTo(output));
}

void PiecedZlibCompressor::Take(const std::uint8_t* input, std::size_t size,
                                CompressedOutput& output) {
  AbandonRunOnFailure(m_run, [&] {
    while (size > 0) {
      // A full piece goes once more input shows it is not the last.
      if (m_filling.size() - m_dictionarySize == kCompressionPieceBytes) {
        HandIn(false, output);
      }
      if (m_filling.capacity() < m_dictionarySize + kCompressionPieceBytes) {
        m_filling.reserve(m_dictionarySize + kCompressionPieceBytes);
      }
      const std::size_t room = kCompressionPieceBytes - (m_filling.size() - m_dictionarySize);
      const std::size_t part = std::min(size, room);
      m_filling.insert(m_filling.end(), input, input + part);
      input += part;
      size -= part;
    }
  });
}

void PiecedZlibCompressor::Finish(CompressedOutput& output,
                                  const std::function<void()>& betweenPieces) {
  AbandonRunOnFailure(m_run, [&] {
    HandIn(true, output);
    m_run.Drain(DeliverTo(output), betweenPieces);
  });
  std::uint8_t trailer[4];
  WriteZlibTrailer(m_adler, trailer);
  output.Append(trailer, sizeof trailer);
  m_produced += sizeof trailer;
  m_filling = {};
}

}  // namespace tessor
