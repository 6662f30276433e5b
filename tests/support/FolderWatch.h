#pragma once

#include <functional>
#include <string>

namespace tessor::testing {

// Waits until condition holds, looking again each time something in folder is created,
// changed or renamed (inotify), so a test acts at the moment a program reaches a point on
// disk, not after some time. False when nothing happens in folder for a minute while the
// condition stays false: only a stuck program waits that long.
bool WaitInFolderUntil(const std::string& folder, const std::function<bool()>& condition);

}  // namespace tessor::testing
