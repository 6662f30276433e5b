#pragma once

#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "project/FileList.h"
#include "project/LoadedProject.h"
#include "project/ProjectFileLoad.h"

namespace tessor::ui {

// " load project" on a thread of its own (LoadProjectForList), so the window never waits for
// the disk or the decoding of a project of millions of lines. The window asks now and then how
// far it has come and whether it has ended, and is handed the project, or what it failed with,
// on its own thread. One load runs at a time: a newer one replaces it.
class ProjectLoadJob {
 public:
  // A load that ended: either the project or the failure.
  struct Outcome {
    std::optional<LoadedProject> project;
    std::exception_ptr failure;
  };
  using Progress = std::function<void(const ProjectLoadProgress& progress)>;
  using Finished = std::function<void(Outcome outcome)>;
  // What reads a project on the load's thread: LoadProjectForList, or a test's slower one.
  using Loader =
      std::function<std::optional<LoadedProject>(const std::string&, const ProjectLoadWatch&)>;

  // Both are called on the window's thread: progress while a load runs, finished once for
  // every load that ends without being stopped.
  ProjectLoadJob(Progress progress, Finished finished, Loader loader = LoadProjectForList);
  ProjectLoadJob(const ProjectLoadJob&) = delete;
  ProjectLoadJob& operator=(const ProjectLoadJob&) = delete;
  // Stops every load and waits for its thread, each within a step of its work.
  ~ProjectLoadJob();

  // Starts loading the project at path. A load still running is stopped and forgotten: its
  // thread ends on its own, and nothing of it reaches the window.
  void Start(std::string path);
  // Waits at most wait for the running load to end. A load that ended is handed over (finished
  // is called) before this returns true; a quick load so changes the list within the command
  // that started it, as a load on the window's thread did.
  bool FinishWithin(std::chrono::milliseconds wait);
  // Stops the running load, which then changes nothing; false when none was running.
  bool Stop();
  bool Running() const noexcept { return m_current != nullptr; }

  // Gives entries back to the system on a thread of their own: freeing millions of paths
  // would hold the window for a noticeable moment.
  void DropLater(FileList::PreparedEntries entries);

 private:
  struct Load;

  void AskWhetherDone();
  // Hands the current load's end to the window, once it has one.
  bool HandOverIfEnded();
  // Joins the threads of stopped loads that have ended.
  void JoinEndedRetired();

  Progress m_progress;
  Finished m_finished;
  Loader m_loader;
  std::shared_ptr<Load> m_current;
  // Stopped loads whose threads may still run.
  std::vector<std::shared_ptr<Load>> m_retired;
  QTimer m_asker;
};

}  // namespace tessor::ui
