#pragma once

#include <QListView>
#include <QPointer>
#include <QUndoStack>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/BuildReport.h"
#include "core/BuildResources.h"
#include "core/RandomGenerator.h"
#include "project/DataFolder.h"
#include "project/FileList.h"
#include "project/ListSnapshot.h"
#include "project/ProjectSession.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tessor::ui {

class BuildReportModel;
class ErrorBox;
class FileDialogs;
class FileListModel;
class FileListView;
class PasswordBox;
class QtFileDialogs;
class ProgressGauge;
class PictureControl;
class CommandLabel;
class WindowBuildHost;
class BuildRunner;

// What the window is given from outside. Empty members take the ordinary ones: Qt file
// dialogs, the standard error box, the running program's data folder, a clock seed.
struct WindowServices {
  FileDialogs* dialogs = nullptr;
  ErrorBox* errorBox = nullptr;
  std::optional<DataFolder> dataFolderPath;
  RandomGenerator::SeedSource seedSource = RandomGenerator::ClockSeed;
  std::string defaultPassword;
};

// The editor's one window. It owns the file list, the report and the options for its whole
// life and wires each control to the operation below it; the operations themselves live in
// project/ and core/. No command's exception leaves a handler: outside a build it goes to the
// error box, and a build turns its own failures into report lines.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(WindowServices services = {});
  ~TForm1() override;

  FileList& Files() noexcept { return m_list; }
  BuildReport& Report() noexcept { return m_report; }
  const std::string& CurrentProjectPath() const noexcept;
  // Shows a failure in the window's error box and returns once it is closed.
  void ShowFailure(const std::exception_ptr& error);
  // True once the window has been asked to close; running builds stop at their next step.
  bool Closing() const noexcept { return m_closing; }
  // The builds running from this window, for whoever needs to know when they end.
  BuildRunner& Builds() noexcept { return *m_runner; }
  // What builds from now on may use, instead of every core, the user's record cache and
  // $TMPDIR.
  void UseBuildResources(BuildResources resources) { m_buildResources = std::move(resources); }
  // Loads the project file at path as " load project" does with a chosen file; a failure shows
  // in the error box and leaves the list as it was.
  void LoadProjectFile(const std::string& path);

 public slots:
  void pak_projectClick();
  void pak_saveClick();
  void pak_delprjClick();
  void pak_addClick();
  void pak_deleteClick();
  void pak_selectClick();
  void pak_unselectClick();
  void pak_createClick();
  // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y: the list commands and mark flips, one step at a time.
  void UndoListEdit();
  void RedoListEdit();

  void Tessor11Click();
  void Tessor12Click();
  void Tessor13Click();
  void Tessor17Click();

  void pak_projectMouseEnter(QObject* sender);
  void pak_projectMouseLeave(QObject* sender);
  void pak_saveMouseEnter(QObject* sender);
  void pak_saveMouseLeave(QObject* sender);
  void pak_delprjMouseEnter(QObject* sender);
  void pak_delprjMouseLeave(QObject* sender);
  void pak_addMouseEnter(QObject* sender);
  void pak_addMouseLeave(QObject* sender);
  void pak_deleteMouseEnter(QObject* sender);
  void pak_deleteMouseLeave(QObject* sender);
  void pak_selectMouseEnter(QObject* sender);
  void pak_selectMouseLeave(QObject* sender);
  void pak_unselectMouseEnter(QObject* sender);
  void pak_unselectMouseLeave(QObject* sender);
  void pak_createMouseEnter(QObject* sender);
  void pak_createMouseLeave(QObject* sender);
  void lb_pakMouseEnter(QObject* sender);
  void lb_pakMouseLeave(QObject* sender);

  // Appends dropped files, and the files below dropped folders, as " add file" would.
  // What cannot be added (a link that loops, a folder that cannot be read) is named in one error
  // box afterwards.
  void CheckListBox1Dropped(const std::vector<std::string>& paths);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout(const std::string& defaultPassword);
  void BuildBanner();
  void BuildSidebar(const std::string& defaultPassword);
  QWidget* BuildSection(QWidget* sidebar, const char* panelName, int height, const char* header,
                        const char* headerPicture, const char* title, const QString& caption,
                        int titleWidth, const char* icon, const char* iconFile, const char* toggle,
                        const char* body);
  void BuildCommands(QWidget* section);
  void BuildOptions(QWidget* section, const std::string& defaultPassword);
  void BuildListArea(QWidget* listArea);
  void WireCommands();
  void SetTabOrder();

  // Runs a command, showing whatever it throws in the error box.
  template <typename Command>
  void RunCommand(Command&& command);
  // Runs a command that may change the list, and keeps what it changed for undo (also when it
  // failed part-way); a command that changed nothing leaves no step to undo.
  template <typename Edit>
  void RecordListEdit(const QString& text, Edit&& edit);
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
  QPointer<QWidget> pan_pakopt;
  QPointer<QWidget> pan_pakmore;
  QPointer<QWidget> pan_pakrun;
  QPointer<QWidget> pan_pakerr;
  QPointer<PictureControl> Tessor4;
  QPointer<PictureControl> Tessor7;
  QPointer<PictureControl> Tessor9;
  QPointer<PictureControl> Tessor11;
  QPointer<PictureControl> Tessor12;
  QPointer<PictureControl> Tessor13;
  QPointer<PictureControl> Tessor17;
  QPointer<CommandLabel> pak_project;
  QPointer<CommandLabel> pak_save;
  QPointer<CommandLabel> pak_delprj;
  QPointer<CommandLabel> pak_add;
  QPointer<CommandLabel> pak_delete;
  QPointer<CommandLabel> pak_select;
  QPointer<CommandLabel> pak_unselect;
  QPointer<CommandLabel> pak_create;
  QPointer<QLabel> lb_pak;
  QPointer<QCheckBox> use_passw;
  QPointer<PasswordBox> use_maskpasw;
  QPointer<QCheckBox> use_crypt;
  QPointer<QCheckBox> use_autosave;
  QPointer<ProgressGauge> pak_bar;
  QPointer<FileListView> CheckListBox1;
  QPointer<QListView> error_list;
};

}  // namespace tessor::ui
