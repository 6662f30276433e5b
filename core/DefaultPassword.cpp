#include "core/DefaultPassword.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/Errors.h"
#include "core/PasswordText.h"

namespace tessor {
namespace {

constexpr const char* kRelativePath = "/tessor/default-password";

bool IsAbsoluteFolder(const char* value) {
  return value != nullptr && value[0] == '/';
}

}  // namespace

std::optional<std::string> DefaultPasswordPath(const char* xdgConfigHome, const char* home) {
  if (IsAbsoluteFolder(xdgConfigHome)) {
    return std::string(xdgConfigHome) + kRelativePath;
  }
  if (IsAbsoluteFolder(home)) {
    return std::string(home) + "/.config" + kRelativePath;
  }
  return std::nullopt;
}

std::string ReadDefaultPasswordFile(const std::string& path) {
  // O_NONBLOCK: a FIFO in its place must not hang the start of the program.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return {};
    }
    throw CannotOpenFile(path, errno);
  }
  // Two bytes of line end past the longest password are all that can matter: whatever the
  // file holds beyond that is cut off anyway, so a huge or endless file costs nothing.
  char buffer[kMaxPasswordLength + 3];
  std::size_t done = 0;
  int error = 0;
  while (done < sizeof buffer) {
    const ssize_t got = ::read(descriptor, buffer + done, sizeof buffer - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      error = errno;
      break;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
  if (error != 0 && error != EAGAIN) {
    throw CannotOpenFile(path, error);
  }
  std::string password = PasswordFromFileBytes(std::string_view(buffer, done));
  if (password.size() > kMaxPasswordLength) {
    password.resize(kMaxPasswordLength);
  }
  return password;
}

std::string ReadDefaultPassword() {
  const std::optional<std::string> path =
      DefaultPasswordPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  return path ? ReadDefaultPasswordFile(*path) : std::string();
}

}  // namespace tessor
