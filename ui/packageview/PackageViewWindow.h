#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "project/PackageEntryRows.h"
#include "project/ProjectNames.h"
#include "ui/packageview/BackgroundJob.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace tessor::ui {

class EntryFilterModel;
class OpenedPackageFile;
class PackageEntryModel;
class PackageViewDialogs;

// The lines of a project and the folder its relative lines are found in.
struct ProjectLines {
  std::vector<std::string> lines;
  std::string folder;
};

// A package in a window of its own: its header, a table of its entries, and what can be done
// with them (digests, names from a project, extraction, a full check). Every read of the package
// or of the disk runs on a thread of its own, one job at a time; the window only shows what the
// job posts back, so it stays responsive whatever the package's size, and Esc stops the job.
class PackageViewWindow : public QWidget {
  Q_OBJECT

 public:
  // Starts reading path at once. dialogs: null takes Qt's file dialogs. editorList, when given,
  // offers the editor's current list as the project that names the entries. A parent owns the
  // view, which is still a window of its own.
  PackageViewWindow(std::string path, PackageViewDialogs* dialogs = nullptr,
                    std::function<ProjectLines()> editorList = {}, QWidget* parent = nullptr);
  ~PackageViewWindow() override;

  const std::string& PackagePath() const noexcept { return m_path; }
  PackageEntryModel& Entries() noexcept { return *m_entries; }
  QTableView* Table() const noexcept;
  // True while a job (the first read included) runs.
  bool Busy() const noexcept { return m_busy; }
  // The last sentence a job said: what it did, or the words of what went wrong.
  QString Status() const;
  // One line for each problem or note of the last job, in the order found.
  QString Messages() const;
  // The header's fields as shown, one "Label: value" line each.
  QString HeaderText() const;

 public slots:
  void ComputeHashes();
  void NameByEditorList();
  void NameByProjectFile();
  // Names the entries by lines whose relative paths are below folder.
  void NameBy(ProjectLines project);
  void ExtractSelected();
  void Verify();
  void StopJob();

 private:
  void BuildLayout();
  void StartReading();
  // Moves rows the reader has found into the table, a batch per turn of the event loop, and
  // ends the read once the reader is done and every row is in.
  void TakeReadRows();
  // Runs work on the job's thread unless a job runs; marks the window busy until Finish.
  bool StartJob(const QString& what, BackgroundJob::Work work);
  void Finish(const QString& status, const QStringList& messages);
  void SetBusy(bool busy);
  // Posts f to run on the window's thread; dropped when the window is gone.
  void Post(std::function<void()> f);

  std::string m_path;
  std::unique_ptr<PackageViewDialogs> m_ownDialogs;
  PackageViewDialogs* m_dialogs = nullptr;
  std::function<ProjectLines()> m_editorList;
  std::shared_ptr<const OpenedPackageFile> m_package;
  std::optional<ProjectLines> m_project;
  ProjectNames m_names;
  bool m_busy = false;
  // Rows the reader found and the table has not taken yet, filled from the reader's thread.
  struct PendingRows;
  std::shared_ptr<PendingRows> m_pending;
  std::vector<PackageEntryRow> m_backlog;
  std::size_t m_backlogTaken = 0;
  // What the read said once it ended; the read is over when this is set and every row is in.
  std::optional<std::pair<QString, QStringList>> m_readOutcome;
  QPointer<QTimer> m_rowTimer;

  std::unique_ptr<PackageEntryModel> m_entries;
  QPointer<EntryFilterModel> m_shown;
  QPointer<QLabel> m_header;
  QPointer<QLineEdit> m_find;
  QPointer<QTableView> m_table;
  QPointer<QLabel> m_projectLabel;
  QPointer<QLabel> m_status;
  QPointer<QPlainTextEdit> m_messages;
  QPointer<QProgressBar> m_progress;
  std::vector<QPointer<QPushButton>> m_jobButtons;
  QPointer<QPushButton> m_stop;
  // Declared last: joined before anything its work reaches goes away.
  BackgroundJob m_job;
};

}  // namespace tessor::ui
