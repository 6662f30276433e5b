#include "project/ExtractedFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/Errors.h"
#include "core/io/WriteFully.h"

namespace tessor {

ExtractedFile::ExtractedFile(const ExtractFolder& folder, const std::string& name)
    : m_folder(folder), m_name(name) {
  for (int attempt = 0; attempt < 100 && m_descriptor < 0; ++attempt) {
    m_temporaryName =
        "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    // O_EXCL also refuses a symlink planted under the temporary name.
    m_descriptor = ::openat(folder.Descriptor(), m_temporaryName.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_descriptor < 0 && errno != EEXIST) {
      break;
    }
  }
  if (m_descriptor < 0) {
    throw CannotCreateFile(folder.Path() + "/" + name, errno);
  }
}

ExtractedFile::~ExtractedFile() {
  if (m_descriptor >= 0) {
    ::close(m_descriptor);
  }
  if (!m_committed) {
    ::unlinkat(m_folder.Descriptor(), m_temporaryName.c_str(), 0);
  }
}

void ExtractedFile::Write(const void* bytes, std::size_t count) {
  WriteFully(m_descriptor, bytes, count, m_folder.Path() + "/" + m_name);
}

void ExtractedFile::Commit(bool replace) {
  const int descriptor = m_descriptor;
  m_descriptor = -1;
  if (::close(descriptor) != 0) {
    throw StreamWriteError(errno, m_folder.Path() + "/" + m_name);
  }
  // rename replaces a symlink itself rather than writing through it; RENAME_NOREPLACE makes
  // "do not overwrite" hold even against a file that appeared since the check.
  const int result =
      ::renameat2(m_folder.Descriptor(), m_temporaryName.c_str(), m_folder.Descriptor(),
                  m_name.c_str(), replace ? 0 : RENAME_NOREPLACE);
  if (result != 0) {
    throw CannotCreateFile(m_folder.Path() + "/" + m_name, errno);
  }
  m_committed = true;
}

}  // namespace tessor
