#pragma once

#include <cstddef>
#include <cstdint>

#include "core/format/RecordCompressor.h"

namespace tessor {

// Where one record goes as it is made: its uncompressed size first, then its entry data in
// pieces, then its end; a record given up midway (a copy that failed) is dropped whole.
class RecordSink : public CompressedOutput {
 public:
  // largestData: room worth setting aside for the entry data, its exact size where known; 0
  // when it comes in one piece.
  virtual void Begin(std::int32_t uncompressedSize, std::size_t largestData) = 0;
  virtual void End() = 0;
  virtual void Abandon() = 0;

 protected:
  ~RecordSink() = default;
};

}  // namespace tessor
