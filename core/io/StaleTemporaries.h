#pragma once

#include <cstddef>
#include <string>

namespace tessor {

// The start of the name of every temporary file a writer makes beside target:
// "<folder>/.<name>.tmp-", followed by the writer's process id, "-" and a counter.
std::string TemporaryStemFor(const std::string& target);

// Removes the temporary files that earlier writers of target left beside it (a kill, a folder
// that refused the removal) and that are provably dead: nobody holds the file's lock, which
// every writer takes on its temporary file as it makes it and keeps until it closes it, and the
// process named in the file's name is gone (or is this one, whose live writers hold their
// locks). Anything else, other names included, is left alone. Returns how many were removed;
// never throws.
std::size_t RemoveStaleTemporaries(const std::string& target) noexcept;

}  // namespace tessor
