#pragma once

#include <QListView>
#include <QPointer>
#include <QUndoStack>
#include <QWidget>
#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/base/RandomGenerator.h"
#include "core/packaging/BuildReport.h"
#include "core/packaging/BuildResources.h"
#include "project/FileList.h"
#include "project/ListSnapshot.h"
#include "project/ProjectSession.h"
#include "project/policy/ProgramPolicy.h"
#include "ui/layout/FoldedSectionFocus.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tessor::ui {

class BuildReportModel;
class CommandLabel;
class ErrorBox;
class FileDialogs;
class FileListModel;
class FileListView;
class FoldToggle;
class PasswordBox;
class ProgressGauge;
class PackageViewWindow;
class QtFileDialogs;
class WindowBuildHost;
class BuildRunner;

// What the window is given from outside. Null dialogs and error box take the ordinary ones: Qt
// file dialogs, the standard error box.
struct WindowServices {
  FileDialogs* dialogs = nullptr;
  ErrorBox* errorBox = nullptr;
  // The data folder of the project commands and autosave, and the workers and record cache
  // folder of every build.
  ProgramPolicy policy;
  RandomGenerator::SeedSource seedSource = RandomGenerator::ClockSeed;
  // What the password box starts with: main() reads the policy's default password setting, so
  // that a setting it cannot read shows in the error box once the window is up.
  std::string defaultPassword = {};
};

// The editor's one window. It owns the file list, the report and the options for its whole
// life and wires each control to the operation below it; the operations themselves live in
// project/ and core/. No command's exception leaves a handler: outside a build it goes to the
// error box, and a build turns its own failures into report lines.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(WindowServices services);
  ~MainWindow() override;

  FileList& Files() noexcept { return m_list; }
  BuildReport& Report() noexcept { return m_report; }
  const std::string& CurrentProjectPath() const noexcept;
  // Shows a failure in the window's error box and returns once it is closed.
  void ShowFailure(const std::exception_ptr& error);
  // True once the window has been asked to close; running builds stop at their next step.
  bool Closing() const noexcept { return m_closing; }
  // The builds running from this window, for whoever needs to know when they end.
  BuildRunner& Builds() noexcept { return *m_runner; }
  // What builds from now on may use, instead of what the program's policy gives them.
  void UseBuildResources(BuildResources resources) { m_buildResources = std::move(resources); }
  // Loads the project file at path as " load project" does with a chosen file; a failure shows
  // in the error box and leaves the list as it was.
  void LoadProjectFile(const std::string& path);
  // Opens the package at path in a package view, a window of its own that can name its entries
  // by this window's list; this window owns it, so it goes, its work stopped, when this does.
  PackageViewWindow* ShowPackageView(const std::string& path);

 public slots:
  // The commands of the eight command labels, in the order the sidebar shows them.
  void LoadProject();
  void SaveProject();
  // Empties the list and forgets the project file.
  void ClearAll();
  void AddFiles();
  void DeleteCheckedFiles();
  void CheckAllFiles();
  void UncheckAllFiles();
  void CreatePackage();
  // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y: the list commands and mark flips, one step at a time.
  void UndoListEdit();
  void RedoListEdit();
  // Ctrl+Shift+O: a package chosen in a file dialog opens in a package view.
  void OpenPackage();

  // Appends dropped files, and the files below dropped folders, as " add file" would.
  // What cannot be added (a link that loops, a folder that cannot be read) is named in one error
  // box afterwards.
  void AddDroppedPaths(const std::vector<std::string>& paths);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The sections that a click on their toggle folds to their header and expands again: the
  // three of the sidebar, top to bottom, and the report.
  enum class Section { kCommands, kOptions, kProgress, kReport };
  static constexpr std::size_t kSectionCount = 4;

  // What folding a section changes, as the layout made it.
  struct FoldingSection {
    QPointer<QWidget> panel;
    QPointer<FoldToggle> toggle;
    // Shows exactly while the section is expanded.
    QPointer<QWidget> body;
    int foldedHeight = 0;
    int expandedHeight = 0;
    // Keeps the keyboard out of the section while it is folded.
    FoldedSectionFocus focus = {};
  };

  // The command labels as the layout makes them, for the wiring.
  struct CommandLabels {
    CommandLabel* loadProject = nullptr;
    CommandLabel* saveProject = nullptr;
    CommandLabel* clearAll = nullptr;
    CommandLabel* addFiles = nullptr;
    CommandLabel* deleteFiles = nullptr;
    CommandLabel* checkAll = nullptr;
    CommandLabel* uncheckAll = nullptr;
    CommandLabel* createPackage = nullptr;
  };

  void BuildLayout(const std::string& defaultPassword);
  QWidget* BuildBanner();
  CommandLabels BuildSidebar(QWidget* sidebar, const std::string& defaultPassword);
  // A sidebar section with its header (title and icon), toggle and body background; returns its
  // panel.
  QWidget* BuildSection(QWidget* sidebar, Section section, const char* header,
                        const char* headerPicture, const char* title, const QString& caption,
                        int titleWidth, const char* icon, const char* iconFile);
  CommandLabels BuildCommands(QWidget* section);
  void BuildOptions(QWidget* section, const std::string& defaultPassword);
  void BuildListArea(QWidget* listArea);
  void WireCommands(const CommandLabels& commands);
  // A click or a key on each fold toggle folds its section.
  void WireFoldToggles();
  // Ctrl+Shift+O opens a package.
  void WirePackageView();
  void SetTabOrder();

  // A section is expanded while its body shows; folding leaves only its header.
  void ToggleSection(Section section);
  // A command label lights up under the pointer and goes back to rest when it leaves.
  void ShowCommandLabelHover(QObject* label, bool hovered);
  // The banner's label shows its black background under the pointer, the banner otherwise.
  void ShowBannerLabelHover(bool hovered);

  // Runs a command, showing whatever it throws in the error box.
  template <typename Command>
  void RunCommand(Command&& command);
  // Runs a command that may change the list, and keeps what it changed for undo (also when it
  // failed part-way); a command that changed nothing leaves no step to undo.
  template <typename Edit>
  void RecordListEdit(const QString& text, Edit&& edit);
  // Pushes the step from before (the list and the current row) to the list as it is now, when
  // they differ. Throws what taking
  // the snapshot throws (memory), and then pushes nothing.
  void RecordEditStep(const QString& text, ListSnapshot before, int rowBefore);
  ListSnapshot SnapshotNow();

  FileList m_list;
  BuildReport m_report;
  // Declared after what they observe, so they stop observing before it goes.
  std::unique_ptr<FileListModel> m_fileListModel;
  std::unique_ptr<BuildReportModel> m_reportModel;
  std::unique_ptr<QtFileDialogs> m_ownDialogs;
  FileDialogs* m_dialogs = nullptr;
  std::unique_ptr<ErrorBox> m_ownErrorBox;
  ErrorBox* m_errorBox = nullptr;
  ProgramPolicy m_policy;
  std::unique_ptr<ProjectSession> m_session;
  RandomGenerator m_generator;
  std::unique_ptr<WindowBuildHost> m_host;
  // Declared after everything its builds use, so they end first.
  std::unique_ptr<BuildRunner> m_runner;
  int m_commandsRunning = 0;
  std::optional<BuildResources> m_buildResources;
  QUndoStack m_undoStack;
  // The list as the last recorded command left it, whose paths the next snapshot may share.
  std::optional<ListSnapshot> m_lastSnapshot;
  bool m_closing = false;

  // Controls the handlers reach; the window owns them as its children.
  std::array<FoldingSection, kSectionCount> m_sections;
  QPointer<QLabel> m_bannerLabel;
  QPointer<QCheckBox> m_usePassword;
  QPointer<PasswordBox> m_password;
  QPointer<QCheckBox> m_useCryptography;
  QPointer<QCheckBox> m_useAutosave;
  QPointer<ProgressGauge> m_progressGauge;
  QPointer<FileListView> m_fileListView;
  QPointer<QListView> m_reportView;
};

}  // namespace tessor::ui
