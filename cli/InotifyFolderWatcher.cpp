#include "cli/InotifyFolderWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/base/Errors.h"

namespace tessor::cli {
namespace {

// Every way a file the build reads can change or come and go, and the folder's own end.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                  IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                  IN_ONLYDIR;

}  // namespace

std::unique_ptr<FolderWatcher> MakeFolderWatcher() {
  return std::make_unique<InotifyFolderWatcher>();
}

InotifyFolderWatcher::InotifyFolderWatcher()
    : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (!m_inotify.IsOpen()) {
    throw EOutOfResources("Cannot watch files for changes: " + SystemErrorText(errno));
  }
}

std::vector<FolderEvent> InotifyFolderWatcher::Watch(const std::set<std::string>& folders) {
  std::vector<FolderEvent> refused;
  for (auto it = m_folders.begin(); it != m_folders.end();) {
    if (folders.count(it->second) == 0) {
      ::inotify_rm_watch(m_inotify.Get(), it->first);
      it = m_folders.erase(it);
    } else {
      ++it;
    }
  }
  for (const std::string& folder : folders) {
    // The same folder again gives its watch back, so this also re-arms one that was lost.
    const int watch = ::inotify_add_watch(m_inotify.Get(), folder.c_str(), kEvents);
    if (watch >= 0) {
      m_folders[watch] = folder;
    } else if (errno != ENOENT) {  // gone since it was looked at: its parent's watch tells
      refused.push_back(
          {folder,
           SystemErrorText(errno) + (errno == ENOSPC ? " (see fs.inotify.max_user_watches)" : "")});
    }
  }
  return refused;
}

std::vector<FolderEvent> InotifyFolderWatcher::Wait(std::chrono::milliseconds timeout) {
  std::vector<FolderEvent> events;
  struct pollfd ready {
    m_inotify.Get(), POLLIN, 0
  };
  const int count = ::poll(&ready, 1, static_cast<int>(timeout.count()));
  if (count > 0) {
    ReadEvents(events);
  }
  return events;
}

void InotifyFolderWatcher::ReadEvents(std::vector<FolderEvent>& events) {
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t length = ::read(m_inotify.Get(), buffer, sizeof buffer);
    if (length <= 0) {
      return;  // drained (EAGAIN), or interrupted: the next wait reads on
    }
    for (ssize_t at = 0; at < length;) {
      struct inotify_event event {};
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if ((event.mask & IN_Q_OVERFLOW) != 0) {
        // Events were lost: every folder may have changed.
        for (const auto& [watch, folder] : m_folders) {
          events.push_back({folder, {}});
        }
        continue;
      }
      const auto found = m_folders.find(event.wd);
      if (found == m_folders.end()) {
        continue;
      }
      events.push_back({found->second, event.len > 0 ? std::string(name) : std::string()});
      if ((event.mask & IN_IGNORED) != 0) {
        m_folders.erase(found);  // the folder is gone; the next Watch arms it again
      }
    }
  }
}

}  // namespace tessor::cli
