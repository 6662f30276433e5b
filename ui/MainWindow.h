#pragma once

#include <QListView>
#include <QPointer>
#include <QShortcut>
#include <QUndoStack>
#include <QWidget>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/RandomGenerator.h"
#include "core/packaging/BuildReport.h"
#include "core/packaging/BuildResources.h"
#include "project/EntryMoves.h"
#include "project/FileList.h"
#include "project/ListFind.h"
#include "project/ListSnapshot.h"
#include "project/ProjectSession.h"
#include "project/policy/ProgramPolicy.h"
#include "ui/layout/FoldedSectionFocus.h"
#include "ui/list/ProjectLoadJob.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace tessor::ui {

class BuildReportModel;
class CommandLabel;
class ErrorBox;
class FileDialogs;
class FileListModel;
class FileListView;
class FindBar;
class MissingRowsLook;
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
  // What reads a project for " load project", on a thread of its own; unset, LoadProjectForList.
  ProjectLoadJob::Loader projectLoader = {};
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
  // True while a project is being read (MainWindowLoad.cpp): a load that does not end at once
  // goes on off the window's thread, and the list changes only once it has the whole project.
  bool Loading() const noexcept;
  // Esc is offered to taker before it stops a build: a control that closes on Esc (a bar that
  // shows while in use) answers true when it took the key. Takers are asked newest first.
  void OfferEscapeTo(std::function<bool()> taker);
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
  // Esc: stops a running load first (MainWindowLoad.cpp), else the innermost running build, as
  // closing would stop it but with the window kept, the report ending with its summary and the
  // stopped line; does nothing without a build.
  void StopBuild();

  // The find bar (MainWindowFind.cpp). Ctrl+F opens it under the list with the keyboard in its
  // box; F3 and Shift+F3 make the next and the previous match the current row, wrapping round
  // the list; Esc closes it and gives the keyboard back to the list.
  void OpenFindBar();
  void CloseFindBar();
  void FindNext();
  void FindPrevious();
  // Tick every row the find bar found, and every listed file missing on disk (Ctrl+Shift+M),
  // each as one step to undo.
  void TickFound();
  void TickMissing();
  // Ctrl+Shift+O: a package chosen in a file dialog opens in a package view.
  void OpenPackage();

  // Appends dropped files, and the files below dropped folders, as " add file" would.
  // What cannot be added (a link that loops, a folder that cannot be read) is named in one error
  // box afterwards.
  void AddDroppedPaths(const std::vector<std::string>& paths);
  // The same, with the files standing before the entry at row (the end for the row count or
  // beyond): where a drop on the list was pointed.
  void InsertDroppedPaths(const std::vector<std::string>& paths, int row);

  // Alt+Up, Alt+Down, Alt+Home and Alt+End: the checked rows, or the current row when none is
  // checked, one place up or down (EntryMoves.h says how runs move) or, gathered in their
  // order, to the top or the bottom. Each move is one undo step.
  void MoveRowsUp();
  void MoveRowsDown();
  void MoveRowsToTop();
  void MoveRowsToBottom();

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
  // The move keys, rows dragged within the list, and files dropped where they are pointed.
  void WireMoves();
  // Makes a move and keeps it as one undo step; a move that changes nothing leaves none.
  void RecordMove(const QString& text, const EntryMove& move);
  // The find bar's keys and buttons.
  void WireFind();
  // The file list rows' tool tips: where they find relative entries, and a tip still counting
  // its entry asked again until it has the number.
  void WireEntryTips();
  // The first match at or after the current row becomes current as the text is typed.
  void FindTyped(const QString& text);
  void ShowFindCount();
  void MakeRowCurrent(int row);
  // Ticks the rows given, counted when the command runs, as one step to undo.
  void TickRows(const QString& text, const std::function<std::vector<std::int32_t>()>& rows);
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
  // The same for the window's other files, which do not see the template.
  void RunCommandFunction(const std::function<void()>& command);
  // Runs a command that may change the list, and keeps what it changed for undo (also when it
  // failed part-way); a command that changed nothing leaves no step to undo.
  template <typename Edit>
  void RecordListEdit(const QString& text, Edit&& edit);
  // Pushes the step from before (the list and the current row) to the list as it is now, when
  // they differ. Throws what taking
  // the snapshot throws (memory), and then pushes nothing.
  // after, when given, is the list now, taken by the caller without a copy of its paths.
  void RecordEditStep(const QString& text, ListSnapshot before, int rowBefore,
                      std::optional<ListSnapshot> after = std::nullopt);
  ListSnapshot SnapshotNow();
  // A project load (MainWindowLoad.cpp): started by " load project" (undoable, one step) or for
  // a project named on the command line (not undoable, as the list it replaces is the empty
  // one the window starts with), handed to the list once read whole, stopped by Esc.
  void StartLoad(const std::string& path, bool undoable);
  void HandOverLoad(ProjectLoadJob::Outcome outcome);
  void ShowLoadProgress(const ProjectLoadProgress& progress);
  // The gauge shows again what it showed before the load, unless a build has it now.
  void EndLoadProgress();
  bool StopLoad();
  std::unique_ptr<ProjectLoadJob> MakeLoadJob(ProjectLoadJob::Loader loader);
  // The Esc key of the whole window; a modal dialog, a window of its own, keeps its Esc.
  QShortcut* MakeStopShortcut();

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
  std::vector<std::function<bool()>> m_escapeTakers;
  // Made with the window's other members, so the key works from the start.
  QPointer<QShortcut> m_stopShortcut = MakeStopShortcut();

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
  QPointer<FindBar> m_findBar;
  ListFind m_find;
  // Counts the matches again once the list's changes of one command are done, not per row.
  QPointer<QTimer> m_findCountTimer;
  // Looks for the missing rows off the window's thread for Ctrl+Shift+M, and ticks them once done.
  std::unique_ptr<MissingRowsLook> m_missingLook;
  // The running load, if any, and whether it becomes an undo step.
  std::unique_ptr<ProjectLoadJob> m_loadJob;
  bool m_loadUndoable = false;
  // What the gauge showed before a load took it: maximum, progress and detail.
  struct GaugeState {
    int maxValue = 0;
    int progress = 0;
    QString detail;
  };
  std::optional<GaugeState> m_gaugeBeforeLoad;
};

}  // namespace tessor::ui
