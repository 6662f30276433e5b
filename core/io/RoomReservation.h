#pragma once

#include <cstdint>
#include <string>

namespace tessor {

// Sets aside room for the first size bytes of the regular file open on descriptor, before they
// are written over what it holds, so that a full file system (or quota) stops the writer here,
// with the file's bytes and size as they were, rather than half-way through. Where the file
// system cannot set room aside, the room it reports free must hold what the file does not own
// yet. Throws EWriteError "Stream write error" naming file (the path the descriptor was opened
// by) when the room is not there.
void ReserveRoomFor(int descriptor, std::uint64_t size, const std::string& file);

}  // namespace tessor
