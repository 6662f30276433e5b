#pragma once

#include <cstddef>

namespace tessor {

// Writes all count bytes, going on after partial writes and interruptions. Throws EWriteError
// "Stream write error" as soon as the file stores fewer bytes than asked (a full disk, the file
// size limit).
void WriteFully(int descriptor, const void* bytes, std::size_t count);

}  // namespace tessor
