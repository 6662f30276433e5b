#pragma once

#include <functional>
#include <string>

namespace tessor::testing {

// The user and group that checks run as when the tests run as root ("nobody" on Debian).
inline constexpr unsigned kUnprivilegedId = 65534;

// Runs check in a forked child that, when the tests run as root, first drops to
// kUnprivilegedId, so that file permissions apply as they do to a user. Returns what check
// returned (empty for success), or a description of how the child died.
std::string RunUnprivileged(const std::function<std::string()>& check);

}  // namespace tessor::testing
