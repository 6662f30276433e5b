#include "core/records/PackageWriterSink.h"

#include "core/format/PackageWriter.h"

namespace tessor {

void PackageWriterSink::Begin(std::int32_t uncompressedSize, std::size_t) {
  m_writer.BeginRecord(uncompressedSize);
}

void PackageWriterSink::Append(const std::uint8_t* bytes, std::size_t count) {
  m_writer.AppendRecordData(bytes, count);
}

void PackageWriterSink::End() {
  m_writer.EndRecord();
}

void PackageWriterSink::Abandon() {
  m_writer.AbandonRecord();
}

}  // namespace tessor
