#pragma once

#include <cstddef>
#include <string>

#include "project/ExtractFolder.h"

namespace tessor {

// One output file of extract, written under a temporary name in the folder and given its name
// only when complete, so an interrupted or failed record leaves no partial file. Dropped
// without Commit, the temporary file is removed.
class ExtractedFile {
 public:
  // Throws EFCreateError naming the file.
  ExtractedFile(const ExtractFolder& folder, const std::string& name);
  ExtractedFile(const ExtractedFile&) = delete;
  ExtractedFile& operator=(const ExtractedFile&) = delete;
  ~ExtractedFile();

  // Throws EWriteError.
  void Write(const void* bytes, std::size_t count);
  // Puts the file in place. With replace, an existing file of that name (or a symlink: the
  // link itself, never what it points to) is replaced; without, EFCreateError if one exists.
  void Commit(bool replace);

 private:
  const ExtractFolder& m_folder;
  std::string m_name;
  std::string m_temporaryName;
  int m_descriptor = -1;
  bool m_committed = false;
};

}  // namespace tessor
