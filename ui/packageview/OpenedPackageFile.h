#pragma once

#include <string>

#include "core/format/PackageReader.h"
#include "core/io/FileByteSource.h"

namespace tessor::ui {

// A package file and the reader that borrows it, kept together so neither outlives the other;
// shared between a view and its jobs, read only. Throws what FileByteSource and PackageReader
// throw.
class OpenedPackageFile {
 public:
  explicit OpenedPackageFile(const std::string& path,
                             const PackageReader::RecordObserver& onRecord = {})
      : m_source(path), m_reader(m_source, onRecord) {}

  const PackageReader& Reader() const noexcept { return m_reader; }
  const ByteSource& Source() const noexcept { return m_source; }

 private:
  FileByteSource m_source;
  PackageReader m_reader;
};

}  // namespace tessor::ui
