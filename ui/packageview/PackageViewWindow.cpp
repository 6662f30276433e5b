/*
 * Shows the entries of one package file and runs the work on them, one job at a time. Reading
 * starts in the constructor: its thread leaves rows in m_pending, a timer moves them into the
 * table, and the opened package becomes m_package. Hashing, naming, extracting and verifying need
 * that package. Each takes copies of what it needs on the window's thread, works on them in the
 * thread StartJob starts, and posts its result back, so widgets change on the window's thread
 * only. Finish ends a job and makes the buttons usable again.
 */
#include "ui/packageview/PackageViewWindow.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <utility>

#include "core/base/FailureDescription.h"
#include "core/verify/EntryDigests.h"
#include "core/verify/PackageVerifier.h"
#include "project/EntryExtraction.h"
#include "project/PackageEntryRows.h"
#include "project/PackageSummary.h"
#include "project/ProjectEntries.h"
#include "project/ProjectFile.h"
#include "ui/base/PathText.h"
#include "ui/packageview/EntryFilterModel.h"
#include "ui/packageview/OpenedPackageFile.h"
#include "ui/packageview/PackageEntryModel.h"
#include "ui/packageview/QtPackageViewDialogs.h"

namespace tessor::ui {
namespace {

// Rows posted to the window at a time while reading: small enough that the first ones show at
// once and no insert holds up the event loop, large enough that 100,000 rows take a hundred.
constexpr std::size_t kRowBatch = 500;
// How often the table takes the rows read meanwhile, a batch at a time.
constexpr std::chrono::milliseconds kRowInterval{5};
// The most of one turn of the event loop that taking rows may use.
constexpr std::chrono::milliseconds kRowTurn{10};
// A check's progress reaches the window at most this often.
constexpr std::chrono::milliseconds kProgressInterval{50};

QString FailureText(const std::exception_ptr& error) {
  const FailureDescription failure = DescribeFailure(error);
  return PathToQString(failure.className + ": " + FailureInWords(failure));
}

// Joins a count and its noun: 1 gives "1 entry", 0 and 2 give "0 entries" and "2 entries".
QString Plural(std::size_t count, const char* one, const char* many) {
  return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? one : many);
}

}  // namespace

PackageViewWindow::PackageViewWindow(std::string path, PackageViewDialogs* dialogs,
                                     std::function<ProjectLines()> editorList, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_path(std::move(path)),
      m_editorList(std::move(editorList)),
      m_entries(std::make_unique<PackageEntryModel>()) {
  // Dialogs passed in stay the caller's and must last as long as the window uses them; without
  // them the window makes and owns a set.
  if (dialogs == nullptr) {
    m_ownDialogs = std::make_unique<QtPackageViewDialogs>(this);
    dialogs = m_ownDialogs.get();
  }
  m_dialogs = dialogs;
  setWindowTitle(PathToQString(m_path) + QStringLiteral(" - package view"));
  // The layout comes first, because StartReading goes through StartJob, which sets the buttons,
  // the progress bar and the status text.
  BuildLayout();
  StartReading();
}

PackageViewWindow::~PackageViewWindow() {
  // Only raises the stop flag; the wait for the thread is in the destructor of m_job.
  m_job.Stop();
}

void PackageViewWindow::BuildLayout() {
  auto* layout = new QVBoxLayout(this);
  m_header = new QLabel(this);
  m_header->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_header->setAccessibleName(QStringLiteral("Package header"));
  layout->addWidget(m_header);

  auto* findRow = new QHBoxLayout;
  auto* findLabel = new QLabel(QStringLiteral("&Find:"), this);
  m_find = new QLineEdit(this);
  m_find->setAccessibleName(QStringLiteral("Find entries"));
  m_find->setPlaceholderText(QStringLiteral("entry number or listed path"));
  findLabel->setBuddy(m_find);
  m_projectLabel = new QLabel(QStringLiteral("No project names the entries."), this);
  findRow->addWidget(findLabel);
  findRow->addWidget(m_find, 1);
  findRow->addWidget(m_projectLabel, 2);
  layout->addLayout(findRow);

  // The table shows this proxy, so its row numbers part from those of m_entries once it is sorted
  // or filtered; ExtractSelected maps them back.
  m_shown = new EntryFilterModel(*m_entries, this);
  m_table = new QTableView(this);
  m_table->setModel(m_shown);
  m_table->setSortingEnabled(true);
  // Turning sorting on sorts at once; column -1 undoes that, so rows stand in the order they were
  // read until a header is clicked.
  m_table->sortByColumn(-1, Qt::AscendingOrder);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_table->verticalHeader()->hide();
  m_table->horizontalHeader()->setStretchLastSection(true);
  m_table->setAccessibleName(QStringLiteral("Entries"));
  layout->addWidget(m_table, 1);
  connect(m_find, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_shown->SetNeedle(QStringToPath(text)); });

  auto* buttons = new QHBoxLayout;
  const struct {
    const char* caption;
    const char* description;
    void (PackageViewWindow::*action)();
    bool needsEditor;
  } commands[] = {
      {"Compute &hashes", "SHA-256 of every entry's inflated bytes, on every processor",
       &PackageViewWindow::ComputeHashes, false},
      {"Name by editor's &list", "Name the entries by the editor's current list",
       &PackageViewWindow::NameByEditorList, true},
      {"Name by &project...", "Name the entries by a project file",
       &PackageViewWindow::NameByProjectFile, false},
      {"&Extract selected...", "Write the selected entries into a folder",
       &PackageViewWindow::ExtractSelected, false},
      {"&Verify", "Check that every record inflates to its size and, with a project, its file",
       &PackageViewWindow::Verify, false},
  };
  for (const auto& command : commands) {
    // Without an editor there is no list to name by, so that button is left out altogether.
    if (command.needsEditor && !m_editorList) {
      continue;
    }
    auto* button = new QPushButton(QString::fromUtf8(command.caption), this);
    // The name is the caption without its shortcut mark and dots: "Name by &project..." becomes
    // "Name by project".
    QString name = QString::fromUtf8(command.caption).remove(QLatin1Char('&'));
    button->setAccessibleName(name.remove(QStringLiteral("...")));
    button->setAccessibleDescription(QString::fromUtf8(command.description));
    button->setToolTip(QString::fromUtf8(command.description));
    connect(button, &QPushButton::clicked, this, command.action);
    buttons->addWidget(button);
    m_jobButtons.emplace_back(button);
  }
  // Kept out of m_jobButtons, since SetBusy enables it while a job runs, just when those are off.
  m_stop = new QPushButton(QStringLiteral("Stop"), this);
  m_stop->setAccessibleName(QStringLiteral("Stop"));
  m_stop->setToolTip(QStringLiteral("Stop the work in progress (Esc)"));
  connect(m_stop, &QPushButton::clicked, this, &PackageViewWindow::StopJob);
  buttons->addWidget(m_stop);
  layout->addLayout(buttons);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &PackageViewWindow::StopJob);

  m_progress = new QProgressBar(this);
  m_progress->setAccessibleName(QStringLiteral("Progress"));
  m_progress->setRange(0, 1);
  m_progress->setValue(0);
  layout->addWidget(m_progress);
  m_status = new QLabel(this);
  m_status->setWordWrap(true);
  m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_status->setAccessibleName(QStringLiteral("Status"));
  layout->addWidget(m_status);
  m_messages = new QPlainTextEdit(this);
  m_messages->setReadOnly(true);
  m_messages->setAccessibleName(QStringLiteral("Problems and notes"));
  m_messages->setMaximumHeight(120);
  layout->addWidget(m_messages);
  resize(900, 600);
}

// Queued, so f runs later from the window's event loop, and posts from one thread run in the order
// they were made. Calls still waiting when the window is destroyed are dropped by Qt.
void PackageViewWindow::Post(std::function<void()> f) {
  QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void PackageViewWindow::SetBusy(bool busy) {
  m_busy = busy;
  for (const QPointer<QPushButton>& button : m_jobButtons) {
    // Being idle is not enough: after a reading that was stopped or failed m_package is still
    // null, and the buttons stay off.
    button->setEnabled(!busy && m_package != nullptr);
  }
  m_stop->setEnabled(busy);
  if (busy) {
    // A range of 0 to 0 turns the bar into a moving busy sign, for jobs that do not tell how far
    // they are.
    m_progress->setRange(0, 0);
  } else {
    m_progress->setRange(0, 1);
    m_progress->setValue(1);
  }
}

bool PackageViewWindow::StartJob(const QString& what, BackgroundJob::Work work) {
  // m_busy is read and set on the window's thread alone and needs no lock. A refused job leaves
  // the status and messages of the running one as they are.
  if (m_busy) {
    return false;
  }
  SetBusy(true);
  m_status->setText(what);
  m_messages->clear();
  m_job.Start([this, work = std::move(work)](const std::atomic<bool>& stop) {
    // An exception that leaves a std::thread ends the program. Caught here, it becomes the job's
    // closing status, and Finish still frees the window for the next job.
    try {
      work(stop);
    } catch (...) {
      const QString failure = FailureText(std::current_exception());
      Post([this, failure] { Finish(failure, {}); });
    }
  });
  return true;
}

// A job has to end here, or m_busy stays set and StartJob refuses all later work. The messages are
// appended to a box that StartJob emptied.
void PackageViewWindow::Finish(const QString& status, const QStringList& messages) {
  m_status->setText(status);
  for (const QString& message : messages) {
    m_messages->appendPlainText(message);
  }
  SetBusy(false);
}

QTableView* PackageViewWindow::Table() const noexcept {
  return m_table;
}

QString PackageViewWindow::Status() const {
  return m_status->text();
}

QString PackageViewWindow::Messages() const {
  return m_messages->toPlainText();
}

QString PackageViewWindow::HeaderText() const {
  return m_header->text();
}

void PackageViewWindow::StopJob() {
  // The window stays busy until the work notices the flag and reports its own end, so the buttons
  // do not come back at once.
  m_job.Stop();
}

// Where the reading thread leaves rows for the timer to fetch. The thread and the window each hold
// it by shared_ptr, and rows is touched only under mutex.
struct PackageViewWindow::PendingRows {
  std::mutex mutex;
  std::vector<PackageEntryRow> rows;
};

namespace {
// Thrown out of the record callback to leave the opening of a package midway; a type of its own
// keeps a stop apart from a real failure.
struct StoppedReading {};
}  // namespace

// Reading ends differently from the other jobs: its thread posts m_readOutcome instead of calling
// Finish, and TakeReadRows finishes once the table has taken every row.
void PackageViewWindow::StartReading() {
  const std::string path = m_path;
  m_pending = std::make_shared<PendingRows>();
  m_rowTimer = new QTimer(this);
  m_rowTimer->setInterval(kRowInterval);
  connect(m_rowTimer, &QTimer::timeout, this, &PackageViewWindow::TakeReadRows);
  m_rowTimer->start();
  StartJob(QStringLiteral("Reading..."), [this, path,
                                          pending = m_pending](const std::atomic<bool>& stop) {
    std::vector<PackageEntryRow> found;
    std::size_t count = 0;
    const auto handOver = [&] {
      const std::lock_guard<std::mutex> lock(pending->mutex);
      pending->rows.insert(pending->rows.end(), std::make_move_iterator(found.begin()),
                           std::make_move_iterator(found.end()));
      // The insert moved the rows out but left found at its old size; uncleared, the next
      // hand-over would add the emptied rows again.
      found.clear();
    };
    QString status;
    QStringList problems;
    try {
      auto package = std::make_shared<const OpenedPackageFile>(
          path, [&](std::size_t index, const RecordLocation& record) {
            if (stop.load()) {
              throw StoppedReading{};
            }
            PackageEntryRow row;
            row.number = index;
            row.size = record.uncompressedSize;
            row.packedSize = record.compressedSize;
            found.push_back(std::move(row));
            count = index + 1;
            // Of 1,200 records, two batches of 500 go over here and the last 200 with the call
            // after the walk.
            if (found.size() >= kRowBatch) {
              handOver();
            }
          });
      handOver();
      const PackageReader& reader = package->Reader();
      QString header;
      for (const auto& [label, value] : PackageSummary(reader)) {
        header += PathToQString(label + ": " + value) + QLatin1Char('\n');
      }
      header.chop(1);
      for (const PackageProblem& problem : reader.HeaderProblems()) {
        problems << PathToQString(problem.Text());
      }
      status = Plural(count, "entry", "entries") + QStringLiteral(" read.");
      // A package that breaks off is no exception: it is still posted below with the entries
      // before the break, so the other jobs can work on those.
      if (reader.WalkProblem()) {
        status = QStringLiteral("The package breaks after ") + Plural(count, "entry", "entries") +
                 QStringLiteral(": ") + PathToQString(reader.WalkProblem()->Text());
        problems << PathToQString(reader.WalkProblem()->Text());
      }
      // Posted before the outcome, so m_package is set by the time Finish decides whether to
      // enable the buttons.
      Post([this, header, package] {
        m_header->setText(header);
        m_package = package;
      });
    } catch (const StoppedReading&) {
      // The rows since the last full batch go over too, so the table ends up with as many rows as
      // the status counts.
      handOver();
      status = QStringLiteral("Stopped reading after ") + Plural(count, "entry", "entries") +
               QLatin1Char('.');
    } catch (...) {
      handOver();
      status = FailureText(std::current_exception());
    }
    Post([this, status, problems] { m_readOutcome.emplace(status, problems); });
  });
}

void PackageViewWindow::TakeReadRows() {
  // Batches go in until a turn's share of time is spent, so the event loop gets its turn
  // often however the reader and the table's inserts compare in speed.
  QElapsedTimer turn;
  turn.start();
  bool took = false;
  do {
    // The lock is held for the swap alone, however many rows wait, and the reader gets an empty
    // vector to go on filling.
    if (m_backlogTaken == m_backlog.size()) {
      m_backlog.clear();
      m_backlogTaken = 0;
      const std::lock_guard<std::mutex> lock(m_pending->mutex);
      m_backlog.swap(m_pending->rows);
    }
    // A backlog of 1,200 rows is taken up to 500, 1,000 and 1,200. When the reader has left
    // nothing new, end stays at 0 and the loop is left.
    const std::size_t end = std::min(m_backlog.size(), m_backlogTaken + kRowBatch);
    if (end == m_backlogTaken) {
      break;
    }
    m_entries->AppendRows({std::make_move_iterator(m_backlog.begin() + m_backlogTaken),
                           std::make_move_iterator(m_backlog.begin() + end)});
    m_backlogTaken = end;
    took = true;
  } while (turn.elapsed() < kRowTurn.count());
  // The end is looked at only in a turn that found no rows, so Finish cannot come while part of
  // the backlog is still to be taken.
  if (took) {
    return;
  }
  // Nothing left here; the outcome is posted after the last rows were handed over.
  if (m_readOutcome) {
    m_rowTimer->stop();
    auto [status, problems] = *std::exchange(m_readOutcome, std::nullopt);
    Finish(status, problems);
  }
}

void PackageViewWindow::ComputeHashes() {
  if (m_package == nullptr) {
    return;
  }
  // The job changes a copy, because the table goes on reading the model's rows meanwhile. While it
  // runs m_busy keeps out other jobs, so the copy does not go stale.
  auto rows = std::make_shared<std::vector<PackageEntryRow>>(m_entries->Rows());
  StartJob(QStringLiteral("Computing the entries' SHA-256..."), [this, package = m_package, rows](
                                                                    const std::atomic<bool>& stop) {
    const std::vector<EntryDigest> digests =
        DigestEntries(package->Reader(), package->Source(), DefaultDigestWorkers(),
                      [&stop] { return stop.load(); });
    // A stop drops the whole copy with any digests already computed, so the table is either
    // updated in full or left as it was.
    if (stop.load()) {
      Post([this] { Finish(QStringLiteral("Stopped: no digest changed."), {}); });
      return;
    }
    QStringList problems;
    for (PackageEntryRow& row : *rows) {
      // The digests are indexed by entry number; a row past their end keeps what it had.
      if (row.number >= digests.size()) {
        continue;
      }
      const EntryDigest& digest = digests[row.number];
      if (digest.problem) {
        // A digest from an earlier run goes as well, so the row does not carry both a digest and a
        // problem.
        row.digest.reset();
        row.digestProblem = digest.problem->message;
        problems << PathToQString(digest.problem->Text());
      } else {
        row.digest = digest.content;
        row.digestProblem.clear();
      }
      // A known digest decides "same" for good, so the file on disk is read again.
      if (!row.listedPath.empty()) {
        row.state = SourceStateOf(row, row.listedPath);
      }
    }
    Post([this, rows, problems] {
      m_entries->UpdateRows(std::move(*rows));
      Finish(Plural(m_entries->Rows().size(), "digest", "digests") + QStringLiteral(" computed."),
             problems);
    });
  });
}

void PackageViewWindow::NameByEditorList() {
  if (m_editorList) {
    NameBy(m_editorList());
  }
}

void PackageViewWindow::NameByProjectFile() {
  const std::optional<std::string> chosen = m_dialogs->ChooseProjectForNames();
  if (!chosen) {
    return;
  }
  // The project is read on the window's thread before any job starts, so a failure changes the
  // status line and leaves the names alone.
  try {
    NameBy(ProjectLines{ReadProjectFile(*chosen), ProjectFolderOf(*chosen)});
  } catch (...) {
    m_status->setText(FailureText(std::current_exception()));
  }
}

void PackageViewWindow::NameBy(ProjectLines project) {
  if (m_package == nullptr) {
    return;
  }
  auto rows = std::make_shared<std::vector<PackageEntryRow>>(m_entries->Rows());
  auto lines = std::make_shared<ProjectLines>(std::move(project));
  StartJob(QStringLiteral("Naming the entries..."), [this, package = m_package, rows,
                                                     lines](const std::atomic<bool>& stop) {
    const std::vector<std::string> paths = EntryFiles(lines->lines, lines->folder);
    auto names = std::make_shared<ProjectNames>(MatchExistingFiles(package->Reader(), paths));
    // Names go into the copy first; when this gives up midway, the table, m_names and m_project
    // are untouched.
    if (!NameEntryRows(*rows, *names, paths, [&stop] { return stop.load(); })) {
      Post([this] { Finish(QStringLiteral("Stopped: the names are as they were."), {}); });
      return;
    }
    Post([this, rows, lines, names] {
      m_entries->UpdateRows(std::move(*rows));
      const bool matched = !names->lines.empty();
      // Both change in the same call as the rows, since ExtractSelected needs them to agree. A
      // project that does not match leaves m_project empty, and later extracting and verifying
      // then go without one.
      m_names = *names;
      m_project = matched ? std::optional<ProjectLines>(*lines) : std::nullopt;
      m_projectLabel->setText(matched ? QStringLiteral("Named by a project of ") +
                                            Plural(lines->lines.size(), "line", "lines") +
                                            QStringLiteral(".")
                                      : QStringLiteral("No project names the entries."));
      Finish(matched ? QStringLiteral("Entries named.")
                     : QStringLiteral("Cannot name the entries: ") + PathToQString(names->reason),
             {});
    });
  });
}

void PackageViewWindow::ExtractSelected() {
  if (m_package == nullptr || m_busy) {
    return;
  }
  std::vector<EntryToExtract> entries;
  for (const QModelIndex& shown : m_table->selectionModel()->selectedRows()) {
    const auto index = static_cast<std::size_t>(m_shown->mapToSource(shown).row());
    EntryToExtract entry{m_entries->Rows()[index].number, ""};
    // The names give each entry the index of its project line: if m_names.lines[4] is 7, entry 4
    // takes m_project->lines[7]. Without a project, or past the end of the names, the listed line
    // stays empty.
    if (m_project && entry.index < m_names.lines.size()) {
      entry.listedLine = m_project->lines[m_names.lines[entry.index]];
    }
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) {
    m_status->setText(QStringLiteral("Select the entries to extract first."));
    return;
  }
  // The selection follows the user's clicks and the table's sorting; this puts the entries in
  // order of their numbers whatever is shown.
  std::sort(entries.begin(), entries.end(),
            [](const EntryToExtract& a, const EntryToExtract& b) { return a.index < b.index; });
  const std::optional<std::string> folder = m_dialogs->ChooseExtractFolder();
  if (!folder) {
    return;
  }
  // Copied here because m_project belongs to the window's thread and the job must not read it.
  const std::string projectFolder = m_project ? m_project->folder : std::string();
  StartJob(QStringLiteral("Extracting..."), [this, package = m_package, entries, projectFolder,
                                             folder = *folder](const std::atomic<bool>& stop) {
    const ExtractionOutcome outcome = ExtractEntries(package->Reader(), entries, projectFolder,
                                                     folder, [&stop] { return stop.load(); });
    QStringList notes;
    for (const std::string& note : outcome.notes) {
      notes << PathToQString(note);
    }
    const QString status =
        (outcome.stopped ? QStringLiteral("Stopped after writing ") : QStringLiteral("Wrote ")) +
        Plural(outcome.written.size(), "file", "files") + QStringLiteral(" into ") +
        PathToQString(folder) + QLatin1Char('.');
    Post([this, status, notes] { Finish(status, notes); });
  });
}

void PackageViewWindow::Verify() {
  if (m_package == nullptr) {
    return;
  }
  // Stays nullopt when no project names the entries; the job gets its own copy of the paths.
  std::optional<std::vector<std::string>> projectFiles;
  if (m_project) {
    projectFiles = EntryFiles(m_project->lines, m_project->folder);
  }
  const int records = static_cast<int>(m_package->Reader().Records().size());
  if (!StartJob(QStringLiteral("Verifying..."), [this, package = m_package,
                                                 projectFiles](const std::atomic<bool>& stop) {
        const PackageVerifier verifier(std::nullopt, projectFiles);
        auto last = std::chrono::steady_clock::now();
        const Verification outcome =
            verifier.Verify(package->Source(), {}, [&](std::size_t record) {
              const auto now = std::chrono::steady_clock::now();
              // Posting at every record would flood the event loop. The clock starts with the job,
              // so a check shorter than 50 ms posts no progress at all.
              if (now - last >= kProgressInterval) {
                last = now;
                const int done = static_cast<int>(record);
                Post([this, done] { m_progress->setValue(done); });
              }
              // The return value carries the stop request, so it is given at every record, also
              // when no progress is posted.
              return stop.load();
            });
        QStringList problems;
        for (const VerificationProblem& problem : outcome.problems) {
          problems << PathToQString(problem.Text());
        }
        QString status;
        // Asked before Passed, so a check cut short is not reported as verified when it had found
        // no problem yet.
        if (outcome.stopped) {
          status = QStringLiteral("Verification stopped; ") +
                   Plural(outcome.problems.size(), "problem", "problems") +
                   QStringLiteral(" found so far.");
        } else if (outcome.Passed()) {
          status =
              QStringLiteral("Verified: all ") + Plural(outcome.recordCount, "record", "records") +
              (outcome.projectCompared ? QStringLiteral(" inflate and match the project's files.")
                                       : QStringLiteral(" inflate to their sizes."));
        } else {
          status = QStringLiteral("Verification found ") +
                   Plural(outcome.problems.size(), "problem", "problems") + QLatin1Char('.');
        }
        Post([this, status, problems] { Finish(status, problems); });
      })) {
    return;
  }
  // Set after StartJob, which gives the bar its busy range. Progress from the job is queued while
  // this method holds the window's thread, so no value arrives before the range does. A package
  // without records gets 0 to 1, because 0 to 0 would show the busy sign.
  m_progress->setRange(0, std::max(records, 1));
  m_progress->setValue(0);
}

}  // namespace tessor::ui
