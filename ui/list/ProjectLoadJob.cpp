#include "ui/list/ProjectLoadJob.h"

#include <utility>

namespace tessor::ui {
namespace {

// How often the window asks how far the load has come: the gauge moves smoothly, and the
// window's thread is left to the window.
constexpr int kAskMilliseconds = 20;

}  // namespace

struct ProjectLoadJob::Load {
  std::atomic<bool> stop{false};
  // What the load thread last told; read by the window without waiting.
  std::atomic<std::uint64_t> bytesRead{0};
  std::atomic<std::uint64_t> bytesDecoded{0};
  std::atomic<std::uint64_t> fileSize{0};
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;  // guarded by mutex, as is outcome
  Outcome outcome;
  std::thread thread;

  ProjectLoadProgress Progress() const {
    return {bytesRead.load(), bytesDecoded.load(), fileSize.load()};
  }
  bool Done() {
    const std::lock_guard<std::mutex> lock(mutex);
    return done;
  }
  // A stopped load's project is given back here, on its own thread, not on the window's, and
  // before it counts as done, so that joining its thread then waits for nothing. A stop that
  // comes after the end finds the project in outcome (Stop).
  void End(Outcome result) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!stop.load()) {
        outcome = std::move(result);
        done = true;
        ended.notify_all();
        return;
      }
    }
    result = {};
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
    ended.notify_all();
  }
  void Join() {
    if (thread.joinable()) {
      thread.join();
    }
  }
};

ProjectLoadJob::ProjectLoadJob(Progress progress, Finished finished, Loader loader)
    : m_progress(std::move(progress)),
      m_finished(std::move(finished)),
      m_loader(loader ? std::move(loader) : Loader(LoadProjectForList)) {
  m_asker.setInterval(kAskMilliseconds);
  QObject::connect(&m_asker, &QTimer::timeout, &m_asker, [this] { AskWhetherDone(); });
}

ProjectLoadJob::~ProjectLoadJob() {
  Stop();
  for (const std::shared_ptr<Load>& load : m_retired) {
    load->stop = true;
  }
  for (const std::shared_ptr<Load>& load : m_retired) {
    load->Join();
  }
}

void ProjectLoadJob::Start(std::string path) {
  Stop();
  auto load = std::make_shared<Load>();
  // The thread holds only its Load, never the job or the window.
  load->thread = std::thread([load = load.get(), path = std::move(path), loader = m_loader] {
    ProjectLoadWatch watch;
    watch.stop = &load->stop;
    watch.progress = [load](const ProjectLoadProgress& progress) {
      load->fileSize = progress.fileSize;
      load->bytesRead = progress.bytesRead;
      load->bytesDecoded = progress.bytesDecoded;
    };
    Outcome outcome;
    try {
      outcome.project = loader(path, watch);
    } catch (...) {
      outcome.failure = std::current_exception();
    }
    load->End(std::move(outcome));
  });
  m_current = std::move(load);
  m_asker.start();
}

bool ProjectLoadJob::FinishWithin(std::chrono::milliseconds wait) {
  if (!m_current) {
    return false;
  }
  {
    std::unique_lock<std::mutex> lock(m_current->mutex);
    Load& load = *m_current;
    if (!load.ended.wait_for(lock, wait, [&load] { return load.done; })) {
      return false;
    }
  }
  return HandOverIfEnded();
}

bool ProjectLoadJob::Stop() {
  if (!m_current) {
    return false;
  }
  m_current->stop = true;
  {
    // A load that ended before it was told to stop still holds its project: that goes on a
    // thread of its own too.
    const std::lock_guard<std::mutex> lock(m_current->mutex);
    if (m_current->done && m_current->outcome.project) {
      DropLater(std::move(m_current->outcome.project->entries));
      m_current->outcome = {};
    }
  }
  m_retired.push_back(std::move(m_current));
  m_current.reset();
  return true;
}

void ProjectLoadJob::DropLater(FileList::PreparedEntries entries) {
  if (entries.Size() == 0) {
    return;
  }
  auto load = std::make_shared<Load>();
  load->thread = std::thread([load = load.get(), entries = std::move(entries)]() mutable {
    entries = {};
    load->End({});
  });
  m_retired.push_back(std::move(load));
  m_asker.start();
}

void ProjectLoadJob::AskWhetherDone() {
  JoinEndedRetired();
  if (m_current) {
    if (!HandOverIfEnded() && m_progress) {
      m_progress(m_current->Progress());
    }
  }
  if (!m_current && m_retired.empty()) {
    m_asker.stop();
  }
}

bool ProjectLoadJob::HandOverIfEnded() {
  if (!m_current || !m_current->Done()) {
    return false;
  }
  const std::shared_ptr<Load> load = std::move(m_current);
  m_current.reset();
  load->Join();
  Outcome outcome;
  {
    const std::lock_guard<std::mutex> lock(load->mutex);
    outcome = std::move(load->outcome);
  }
  if (m_finished) {
    m_finished(std::move(outcome));
  }
  return true;
}

void ProjectLoadJob::JoinEndedRetired() {
  for (auto load = m_retired.begin(); load != m_retired.end();) {
    if ((*load)->Done()) {
      (*load)->Join();
      load = m_retired.erase(load);
    } else {
      ++load;
    }
  }
}

}  // namespace tessor::ui
