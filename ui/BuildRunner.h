#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace tessor {
class PackageBuild;
}

namespace tessor::ui {

class ReportPacing;

// Runs the window's builds from its event loop, one step at a time, so that the window stays
// usable throughout and every command runs between two steps. Only the innermost build (the
// one started last) takes steps: a build started during another runs whole before the other
// goes on. No build takes a step while a command runs, its dialogs and error boxes included.
// An item in progress on its thread wakes the runner when it is done.
class BuildRunner : public QObject {
  Q_OBJECT

 public:
  // commandRunning tells whether a command is under way (steps wait for it to end).
  explicit BuildRunner(std::function<bool()> commandRunning, QObject* parent = nullptr);
  // Every build still running ends as interrupted.
  ~BuildRunner() override;

  // Takes build's first step now (its dialog belongs to the command that starts it), the rest
  // from the event loop. pacing lives as long as the build. What the first step throws passes
  // to the caller, and the build is dropped.
  void Start(std::unique_ptr<PackageBuild> build, std::unique_ptr<ReportPacing> pacing);
  // A command has ended: the builds may go on.
  void CommandEnded();
  // The window is closing: every build stops, each keeps its previous package, and none is
  // left once this returns (or once the step under way returns, when called inside one).
  void StopAll();
  bool Running() const noexcept { return !m_builds.empty(); }

 signals:
  void AllBuildsEnded();

 private:
  struct ActiveBuild;

  void Schedule();
  void StepInnermost();
  // Acts on what the innermost build's step answered.
  void AfterStep(bool done);
  void DropAll();

  std::function<bool()> m_commandRunning;
  std::vector<std::unique_ptr<ActiveBuild>> m_builds;  // innermost last
  QTimer m_stepTimer;
  bool m_stepping = false;
  bool m_stopping = false;
};

}  // namespace tessor::ui
