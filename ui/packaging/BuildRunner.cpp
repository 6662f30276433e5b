#include "ui/packaging/BuildRunner.h"

#include <utility>

#include "core/packaging/PackageBuild.h"
#include "ui/packaging/BuildReportModel.h"

namespace tessor::ui {

struct BuildRunner::ActiveBuild {
  std::unique_ptr<ReportPacing> pacing;  // made first, so it outlives the build
  std::unique_ptr<PackageBuild> build;
  bool waiting = false;  // its last step left an item in progress on its thread
  bool stopAsked = false;
};

BuildRunner::BuildRunner(std::function<bool()> commandRunning, QObject* parent)
    : QObject(parent), m_commandRunning(std::move(commandRunning)) {
  m_stepTimer.setSingleShot(true);
  m_stepTimer.setInterval(0);
  connect(&m_stepTimer, &QTimer::timeout, this, &BuildRunner::StepInnermost);
}

BuildRunner::~BuildRunner() {
  m_stepTimer.stop();
  while (!m_builds.empty()) {
    m_builds.pop_back();
  }
}

void BuildRunner::Start(std::unique_ptr<PackageBuild> build, std::unique_ptr<ReportPacing> pacing) {
  // Queued, so the item's thread never calls into the window; a wake-up that arrives after
  // the runner is gone is dropped with it.
  build->SetWakeUp([this] { QMetaObject::invokeMethod(this, [this] { Schedule(); }); });
  auto running = std::make_unique<ActiveBuild>();
  running->pacing = std::move(pacing);
  running->build = std::move(build);
  PackageBuild& started = *running->build;
  m_builds.push_back(std::move(running));
  PackageBuild::Next next = PackageBuild::Next::kStep;
  m_stepping = true;
  try {
    next = started.Step();
  } catch (...) {
    m_stepping = false;
    m_builds.pop_back();
    throw;
  }
  m_stepping = false;
  if (next == PackageBuild::Next::kWait) {
    m_builds.back()->waiting = true;
    return;  // a first item made on its thread wakes us, as any other does
  }
  AfterStep(next == PackageBuild::Next::kDone);
}

void BuildRunner::CommandEnded() {
  Schedule();
}

void BuildRunner::Schedule() {
  if (!m_builds.empty()) {
    m_stepTimer.start();
  }
}

void BuildRunner::StepInnermost() {
  if (m_builds.empty() || m_stepping || (m_commandRunning && m_commandRunning())) {
    return;  // the step under way, or the command's end, schedules the next
  }
  PackageBuild* const innermost = m_builds.back()->build.get();
  if (std::exchange(m_stepDue, false)) {
    emit stepDue();
    if (m_builds.empty() || m_builds.back()->build.get() != innermost) {
      Schedule();  // a build started meanwhile goes first
      return;
    }
    // A build started and ended within this pause marked the step after it due: this one. Left
    // set, it would announce a pause while this step's item is still in progress.
    m_stepDue = false;
  }
  m_stepping = true;
  const PackageBuild::Next next = innermost->Step();
  m_stepping = false;
  m_builds.back()->waiting = next == PackageBuild::Next::kWait;
  if (next == PackageBuild::Next::kWait) {
    return;  // the item's thread wakes us
  }
  AfterStep(next == PackageBuild::Next::kDone);
}

void BuildRunner::AfterStep(bool done) {
  // A step follows either way: the innermost build's next, or the next of the build it
  // interrupted.
  m_stepDue = true;
  if (done) {
    m_builds.pop_back();
    emit buildEnded();
    if (m_builds.empty()) {
      m_stepDue = false;
      return;
    }
    // The build it interrupted goes on; if that one waits for its item, the next step only
    // looks whether the item is done, and no pause is due before it.
    m_stepDue = !m_builds.back()->waiting;
  }
  Schedule();
}

void BuildRunner::StopAll() {
  // Each ends at its next step; an item in progress stops at its next piece and wakes us.
  for (const auto& running : m_builds) {
    running->build->Stop();
  }
  Schedule();
}

bool BuildRunner::StopInnermost() {
  // A build already stopping is passed over, so a second press reaches the build it
  // interrupted instead of waiting for the first to wind down.
  for (auto running = m_builds.rbegin(); running != m_builds.rend(); ++running) {
    if (!(*running)->stopAsked) {
      (*running)->stopAsked = true;
      (*running)->build->Stop(PackageBuild::StopNotice::kInReport);
      Schedule();
      return true;
    }
  }
  return false;
}

}  // namespace tessor::ui
