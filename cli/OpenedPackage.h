#pragma once

#include <string>

#include "core/format/PackageReader.h"
#include "core/io/FileByteSource.h"

namespace tessor::cli {

// A package file and its reader, which borrows the file: kept together so neither outlives
// the other. Throws what FileByteSource and PackageReader throw.
class OpenedPackage {
 public:
  explicit OpenedPackage(const std::string& path);
  const PackageReader& Reader() const noexcept { return m_reader; }
  const ByteSource& Source() const noexcept { return m_source; }

 private:
  FileByteSource m_source;
  PackageReader m_reader;
};

}  // namespace tessor::cli
