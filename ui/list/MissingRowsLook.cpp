/*
 * Looks for missing rows through a timer that polls the counting thread. LookNow hands the
 * resolved paths to m_counts and keeps the revision and folder in m_looking; each tick compares
 * these with the list as it is now. A difference starts the look over, otherwise the tick waits or
 * ends the look through one of the two callbacks.
 */
#include "ui/list/MissingRowsLook.h"

#include <utility>

#include "project/ProjectEntries.h"

namespace tessor::ui {
namespace {

// How often the window asks whether the looks are done: well below what a user notices, and
// seldom enough to leave the window's thread to the window.
constexpr int kAskMilliseconds = 10;

}  // namespace

MissingRowsLook::MissingRowsLook(const FileList& list, Found found, Failed failed,
                                 MissingRowCounts::MissingTest missing)
    : m_list(list),
      m_found(std::move(found)),
      m_failed(std::move(failed)),
      m_counts(std::move(missing)) {
  m_asker.setInterval(kAskMilliseconds);
  QObject::connect(&m_asker, &QTimer::timeout, &m_asker, [this] { AskWhetherDone(); });
}

void MissingRowsLook::Start() {
  if (Running()) {
    return;
  }
  LookNow();
}

MissingRowsLook::Looking MissingRowsLook::ListNow() const {
  return {m_list.Revision().value_or(0), m_entryFolder ? m_entryFolder() : std::string()};
}

void MissingRowsLook::LookNow() {
  Looking now = ListNow();
  m_counts.Recount(EntryFiles(m_list.Paths(), now.folder), now.revision,
                   MissingRowCounts::Clock::now());
  m_looking = std::move(now);
  m_asker.start();
}

void MissingRowsLook::AskWhetherDone() {
  if (!m_looking) {
    m_asker.stop();
    return;
  }
  const Looking now = ListNow();
  if (now.revision != m_looking->revision || now.folder != m_looking->folder) {
    LookNow();
    return;
  }
  std::optional<std::vector<std::int32_t>> rows = m_counts.MissingRowsOf(m_looking->revision);
  // No rows yet and still counting means ask again; no rows and no counting means the look gave
  // up.
  if (!rows && m_counts.CountingUnderWay(m_looking->revision)) {
    return;
  }
  // Cleared before the callback, so that one calling Start gets a new look.
  m_asker.stop();
  m_looking.reset();
  if (rows) {
    m_found(*rows);
  } else {
    m_failed();
  }
}

}  // namespace tessor::ui
