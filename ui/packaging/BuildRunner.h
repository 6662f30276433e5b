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
  // The window is closing: every build ends at its next step (an item in progress at its next
  // piece), each keeping its previous package.
  void StopAll();
  // The user stops a build without closing: the innermost one not yet asked to stop ends at its
  // next step (an item in progress at its next piece), keeping its previous package, and says so
  // in the report; the builds it interrupted go on. False when there is none to stop.
  bool StopInnermost();
  bool Running() const noexcept { return !m_builds.empty(); }
  // How many builds are running: the innermost and those it interrupted.
  int Count() const noexcept { return static_cast<int>(m_builds.size()); }

 signals:
  // The innermost build is about to take its next step. Whatever a slot does here comes
  // between two steps, as a command from the event loop would; when it starts another build,
  // that one takes the step instead.
  void stepDue();
  // A build has ended; the one it interrupted, if any, goes on.
  void buildEnded();

 private:
  struct ActiveBuild;

  void Schedule();
  void StepInnermost();
  // Acts on what the innermost build's step answered.
  void AfterStep(bool done);

  std::function<bool()> m_commandRunning;
  std::vector<std::unique_ptr<ActiveBuild>> m_builds;  // innermost last
  QTimer m_stepTimer;
  bool m_stepping = false;
  // The last step of the innermost build answered that another follows (not a wait).
  bool m_stepDue = false;
};

}  // namespace tessor::ui
