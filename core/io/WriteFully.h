#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessor {

// Writes all count bytes, going on after partial writes and interruptions. Throws EWriteError
// "Stream write error" as soon as the file stores fewer bytes than asked (a full disk, the file
// size limit), with the system's errno and file, the path the descriptor was opened by.
void WriteFully(int descriptor, const void* bytes, std::size_t count, const std::string& file);
// The same at offset, leaving the file position as it was.
void WriteFullyAt(int descriptor, std::uint64_t offset, const void* bytes, std::size_t count,
                  const std::string& file);
// Reads all count bytes at offset, going on after partial reads and interruptions; false when
// the file ends first (errno is then 0) or reports an error (errno says which).
bool ReadFullyAt(int descriptor, std::uint64_t offset, void* bytes, std::size_t count) noexcept;

}  // namespace tessor
