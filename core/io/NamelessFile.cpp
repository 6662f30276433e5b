/*
 * Opens a file with no lasting name, falling back to mkostemp and unlink whenever the O_TMPFILE
 * open fails.
 */
#include "core/io/NamelessFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace tessor {

int OpenNamelessFile(const std::string& folder, const std::string& stem) {
  const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    return unnamed;
  }
  // mkostemp replaces the X's in place, which gives unlink the real name.
  std::string pattern = folder + "/." + stem + "-XXXXXX";
  const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named >= 0) {
    ::unlink(pattern.c_str());
  }
  return named;
}

}  // namespace tessor
