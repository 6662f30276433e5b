/*
 * Runs one work at a time; the old thread is joined before the shared stop flag is lowered for the
 * next.
 */
#include "ui/packageview/BackgroundJob.h"

#include <utility>

namespace tessor::ui {

BackgroundJob::~BackgroundJob() {
  Stop();
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

void BackgroundJob::Start(Work work) {
  if (m_thread.joinable()) {
    m_thread.join();
  }
  m_stop.store(false);
  m_thread = std::thread([this, work = std::move(work)] { work(m_stop); });
}

}  // namespace tessor::ui
