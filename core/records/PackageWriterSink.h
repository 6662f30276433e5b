#pragma once

#include "core/records/RecordSink.h"

namespace tessor {

class PackageWriter;

// Records streamed into the package as they are made, so memory does not grow with a source.
class PackageWriterSink final : public RecordSink {
 public:
  explicit PackageWriterSink(PackageWriter& writer) : m_writer(writer) {}

  void Begin(std::int32_t uncompressedSize, std::size_t largestData) override;
  void Append(const std::uint8_t* bytes, std::size_t count) override;
  void End() override;
  void Abandon() override;

 private:
  PackageWriter& m_writer;
};

}  // namespace tessor
