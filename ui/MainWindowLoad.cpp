// " load project" off the window's thread: the gauge shows how far it has come, Esc stops it,
// and the list takes the whole project in one step.
#include <chrono>
#include <exception>
#include <optional>
#include <utility>

#include "project/ListSnapshot.h"
#include "ui/MainWindow.h"
#include "ui/list/FileListView.h"
#include "ui/packaging/BuildRunner.h"
#include "ui/widgets/ProgressGauge.h"

namespace tessor::ui {
namespace {

// A project that is read within this is in the list when the command returns, as with a load on
// the window's thread, and the gauge does not flicker; a longer load holds the window no more.
constexpr std::chrono::milliseconds kQuickLoad{50};
// The gauge counts a load in thousandths (ProjectLoadPermille).
constexpr int kLoadGaugeSteps = 1000;

}  // namespace

std::unique_ptr<ProjectLoadJob> MainWindow::MakeLoadJob(ProjectLoadJob::Loader loader) {
  return std::make_unique<ProjectLoadJob>(
      [this](const ProjectLoadProgress& progress) { ShowLoadProgress(progress); },
      [this](ProjectLoadJob::Outcome outcome) { HandOverLoad(std::move(outcome)); },
      std::move(loader));
}

bool MainWindow::Loading() const noexcept {
  return m_loadJob->Running();
}

void MainWindow::StartLoad(const std::string& path, bool undoable) {
  // A load still running is replaced: the newer choice is the one the user wants.
  m_loadJob->Start(path);
  m_loadUndoable = undoable;
  if (!m_loadJob->FinishWithin(kQuickLoad)) {
    ShowLoadProgress({});
  }
}

bool MainWindow::StopLoad() {
  if (!m_loadJob->Stop()) {
    return false;
  }
  EndLoadProgress();
  return true;
}

void MainWindow::ShowLoadProgress(const ProjectLoadProgress& progress) {
  // A build has the gauge while it runs; the load shows there only without one.
  if (m_progressGauge == nullptr || m_runner->Running()) {
    return;
  }
  if (!m_gaugeBeforeLoad) {
    m_gaugeBeforeLoad = GaugeState{m_progressGauge->MaxValue(), m_progressGauge->Progress(),
                                   m_progressGauge->Detail()};
    m_progressGauge->SetMaxValue(kLoadGaugeSteps);
  }
  m_progressGauge->SetProgress(ProjectLoadPermille(progress));
  m_progressGauge->SetDetail(QString::fromUtf8(ProjectLoadProgressText(progress)));
}

void MainWindow::EndLoadProgress() {
  std::optional<GaugeState> before = std::exchange(m_gaugeBeforeLoad, std::nullopt);
  if (!before || m_progressGauge == nullptr || m_runner->Running()) {
    return;
  }
  m_progressGauge->SetMaxValue(before->maxValue);
  m_progressGauge->SetProgress(before->progress);
  m_progressGauge->SetDetail(before->detail);
}

void MainWindow::HandOverLoad(ProjectLoadJob::Outcome outcome) {
  EndLoadProgress();
  RunCommandFunction([this, &outcome] {
    if (outcome.failure) {
      std::rethrow_exception(outcome.failure);
    }
    if (!outcome.project) {
      return;
    }
    LoadedProject& project = *outcome.project;
    if (!m_loadUndoable) {
      m_loadJob->DropLater(m_session->AdoptLoadedProject(project));
      return;
    }
    // The list as it is now, not as it was when the load began: the window stayed usable.
    ListSnapshot before = SnapshotNow();
    const int rowBefore = m_fileListView->CurrentRow();
    // A list that ran out of room part-way is recorded too, so what it changed can be undone;
    // its own failure is the one shown.
    std::exception_ptr adoptFailure;
    try {
      m_loadJob->DropLater(m_session->AdoptLoadedProject(project));
    } catch (...) {
      adoptFailure = std::current_exception();
    }
    std::optional<ListSnapshot> after;
    if (!adoptFailure) {
      after = ListSnapshot::OfLoadedList(m_list, project.paths, m_session->CurrentProjectPath());
    }
    try {
      RecordEditStep(QStringLiteral("load project"), std::move(before), rowBefore,
                     std::move(after));
    } catch (...) {
      if (!adoptFailure) {
        throw;
      }
    }
    if (adoptFailure) {
      std::rethrow_exception(adoptFailure);
    }
  });
}

}  // namespace tessor::ui
