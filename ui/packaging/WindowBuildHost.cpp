/*
 * Answers a running build's questions from the window's controls and shows its progress on the
 * gauge. The controls are held by QPointer, so one already destroyed reads as unchecked or empty,
 * and a destroyed gauge is skipped. News of bytes takes a longer path: BytesKnown either passes it
 * to ShowDetail or parks it in m_pendingDetail, from where the single-shot timer hands it on.
 * ShowDetail keeps each build's start time and records which build it showed and when, which
 * BytesKnown reads to decide about the next news.
 */
#include "ui/packaging/WindowBuildHost.h"

#include <QCheckBox>
#include <algorithm>
#include <iterator>
#include <utility>

#include "project/AutosaveProject.h"
#include "project/BuildProgressText.h"
#include "project/ProjectEntries.h"
#include "project/policy/DataFolder.h"
#include "ui/dialogs/ErrorBox.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/widgets/PasswordBox.h"
#include "ui/widgets/ProgressGauge.h"

namespace tessor::ui {
namespace {

bool IsChecked(const QPointer<QCheckBox>& box) {
  return box != nullptr && box->isChecked();
}

}  // namespace

WindowBuildHost::WindowBuildHost(BuildControls controls, FileDialogs& dialogs, const FileList& list,
                                 const ProjectSession& session, ErrorBox& errorBox,
                                 std::function<bool()> closing, DataFolder dataFolder, Clock clock)
    : m_controls(std::move(controls)),
      m_dialogs(dialogs),
      m_list(list),
      m_session(session),
      m_errorBox(errorBox),
      m_closing(std::move(closing)),
      m_dataFolder(std::move(dataFolder)),
      m_clock(std::move(clock)) {
  m_detailTimer.setSingleShot(true);
  // The timer is the last member declared and so the first destroyed, which ends the connection
  // before anything the captured this needs is gone.
  QObject::connect(&m_detailTimer, &QTimer::timeout, [this] { ShowPendingDetail(); });
}

std::optional<std::string> WindowBuildHost::ChoosePackagePath() {
  return m_dialogs.ChoosePackagePath();
}

std::string WindowBuildHost::SourceFolder() {
  return m_session.EntryFolder();
}

std::vector<BuildInput> WindowBuildHost::OtherInputs() {
  return {{"the project file", m_session.CurrentProjectPath()}};
}

bool WindowBuildHost::UsePassword() {
  return IsChecked(m_controls.usePassword);
}

std::string WindowBuildHost::PasswordText() {
  return m_controls.password != nullptr ? m_controls.password->Password().toStdString()
                                        : std::string();
}

bool WindowBuildHost::UseCryptography() {
  return IsChecked(m_controls.useCryptography);
}

bool WindowBuildHost::UseAutosave() {
  return IsChecked(m_controls.useAutosave);
}

void WindowBuildHost::SetProgressMaximum(std::int32_t maximum) {
  if (m_controls.gauge != nullptr) {
    m_controls.gauge->SetMaxValue(maximum);
  }
}

void WindowBuildHost::SetProgress(std::int32_t progress) {
  if (m_controls.gauge != nullptr) {
    m_controls.gauge->SetProgress(progress);
  }
}

bool WindowBuildHost::InterruptRequested() {
  // An empty function counts as not closing; calling it would throw.
  return m_closing && m_closing();
}

void WindowBuildHost::BytesKnown(const BuildBytes& bytes) {
  const SteadyTime now = m_clock();
  // Shown at 0 ms, news at 40 ms is parked and starts the timer, due near 140 ms; news at 110 ms
  // is past the interval, so it is shown at once and cancels the timer.
  if (!bytes.ended && bytes.build == m_detailBuild && now - m_detailShownAt < kDetailInterval) {
    // Told after every small file, the gauge would spend more on its text than a rebuild on
    // the file; the latest news waits for the interval's end instead.
    m_pendingDetail = bytes;
    // Starting a timer that already runs would begin its interval again and put the parked news
    // off further.
    if (!m_detailTimer.isActive()) {
      m_detailTimer.start(kDetailInterval);
    }
    return;
  }
  // Parked news is older than this, so it must go first, or the timer would later put it over the
  // newer text.
  m_pendingDetail.reset();
  m_detailTimer.stop();
  ShowDetail(bytes, now);
}

void WindowBuildHost::ShowPendingDetail() {
  if (const std::optional<BuildBytes> pending = std::exchange(m_pendingDetail, std::nullopt)) {
    ShowDetail(*pending, m_clock());
  }
}

void WindowBuildHost::ShowDetail(const BuildBytes& bytes, SteadyTime now) {
  auto start = std::find_if(m_buildStarts.begin(), m_buildStarts.end(),
                            [&bytes](const auto& each) { return each.first == bytes.build; });
  if (start == m_buildStarts.end()) {
    // A build dropped before its end (its first step failed, the window closed) never says
    // so; a few starts are plenty for the builds that can nest.
    constexpr std::size_t kStartsKept = 16;
    // The oldest start is at the front: with 16 kept, a seventeenth build pushes out the first.
    if (m_buildStarts.size() >= kStartsKept) {
      m_buildStarts.erase(m_buildStarts.begin());
    }
    m_buildStarts.emplace_back(bytes.build, now);
    start = std::prev(m_buildStarts.end());
  }
  // The text reads the start time, so it is made before the erase below invalidates the iterator.
  const std::string text = BuildProgressText(bytes, now - start->second);
  if (bytes.ended) {
    m_buildStarts.erase(start);
  }
  // After an end the 0 matches no nonzero build number, so such a build's next news is shown
  // without waiting.
  m_detailBuild = bytes.ended ? 0 : bytes.build;
  m_detailShownAt = now;
  if (m_controls.gauge != nullptr) {
    m_controls.gauge->SetDetail(QString::fromStdString(text));
  }
}

void WindowBuildHost::Autosave(const std::string& packagePath) {
  // The absolute paths go into a separate list, so the window's own list keeps its entries as they
  // are.
  FileList saved;
  saved.ReplacePaths(AbsoluteEntries(m_list.Paths(), m_session.EntryFolder()));
  AutosaveProject(saved, packagePath, m_dataFolder);
}

std::string WindowBuildHost::AutosaveFile(const std::string& packagePath) {
  return AutosavePathFor(packagePath, m_dataFolder.Path());
}

}  // namespace tessor::ui
