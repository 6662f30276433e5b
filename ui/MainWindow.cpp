#include "ui/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <algorithm>
#include <ctime>
#include <exception>
#include <iostream>
#include <utility>

#include "core/base/Errors.h"
#include "core/base/FailureDescription.h"
#include "core/packaging/PackageBuild.h"
#include "project/DroppedPaths.h"
#include "project/policy/PolicyBuildResources.h"
#include "ui/accessibility/AccessibleInterfaces.h"
#include "ui/app/ApplicationTitle.h"
#include "ui/dialogs/ErrorBox.h"
#include "ui/dialogs/QtFileDialogs.h"
#include "ui/layout/ControlFactory.h"
#include "ui/layout/Docker.h"
#include "ui/list/FileListModel.h"
#include "ui/list/FileListView.h"
#include "ui/list/MissingRowsLook.h"
#include "ui/packaging/BuildReportModel.h"
#include "ui/packaging/BuildRunner.h"
#include "ui/packaging/WindowBuildHost.h"
#include "ui/undo/ListEditCommand.h"
#include "ui/widgets/CommandLabel.h"
#include "ui/widgets/FoldToggle.h"
#include "ui/widgets/ProgressGauge.h"

// The pictures are compiled into this static library; nothing else refers to them, so they are
// registered by hand before the first window uses them.
static void InitArtwork() {
  Q_INIT_RESOURCE(artwork);
}

namespace tessor::ui {
namespace {

// Each step that changes the list's paths keeps one copy of them; this bounds what a long
// session over a very long list can hold.
constexpr int kUndoSteps = 50;

}  // namespace

template <typename Command>
void MainWindow::RunCommand(Command&& command) {
  // Builds wait while a command runs, its dialogs and error boxes included.
  struct Running {
    MainWindow& window;
    explicit Running(MainWindow& form) : window(form) { ++window.m_commandsRunning; }
    ~Running() {
      if (--window.m_commandsRunning == 0 && window.m_runner) {
        window.m_runner->CommandEnded();
      }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  } running(*this);
  try {
    std::forward<Command>(command)();
  } catch (...) {
    m_errorBox->ShowFailure(std::current_exception());
  }
}

template <typename Edit>
void MainWindow::RecordListEdit(const QString& text, Edit&& edit) {
  ListSnapshot before = SnapshotNow();
  const int rowBefore = m_fileListView->CurrentRow();
  // The snapshot after is taken here, not on the way out of a scope: taking it can fail (it
  // copies the list), and a failure in a destructor would end the editor and lose the list. An
  // edit that failed part-way is recorded too, so what it changed can be undone; its own failure
  // is the one shown.
  std::exception_ptr editFailure;
  try {
    std::forward<Edit>(edit)();
  } catch (...) {
    editFailure = std::current_exception();
  }
  try {
    RecordEditStep(text, std::move(before), rowBefore);
  } catch (...) {
    if (!editFailure) {
      throw;
    }
  }
  if (editFailure) {
    std::rethrow_exception(editFailure);
  }
}

void MainWindow::RecordEditStep(const QString& text, ListSnapshot before, int rowBefore,
                                std::optional<ListSnapshot> after) {
  if (!after) {
    after = SnapshotNow();
  }
  m_lastSnapshot = after;
  if (!after->SameAs(before)) {
    m_undoStack.push(new ListEditCommand(text, m_list, *m_session, m_fileListView,
                                         {std::move(before), rowBefore},
                                         {std::move(*after), m_fileListView->CurrentRow()}));
  }
}

ListSnapshot MainWindow::SnapshotNow() {
  return ListSnapshot::Take(m_list, m_session->CurrentProjectPath(),
                            m_lastSnapshot ? &*m_lastSnapshot : nullptr);
}

MainWindow::MainWindow(WindowServices services)
    : m_fileListModel(std::make_unique<FileListModel>(m_list)),
      m_reportModel(std::make_unique<BuildReportModel>(m_report)),
      m_policy(std::move(services.policy)),
      m_generator(std::move(services.seedSource)) {
  InitArtwork();
  // Before the first control is made, so that none is known to screen readers without its name.
  InstallAccessibleInterfaces();
  if (services.dialogs != nullptr) {
    m_dialogs = services.dialogs;
  } else {
    m_ownDialogs = std::make_unique<QtFileDialogs>(this);
    m_dialogs = m_ownDialogs.get();
  }
  if (services.errorBox != nullptr) {
    m_errorBox = services.errorBox;
  } else {
    m_ownErrorBox = std::make_unique<ErrorBox>(
        ApplicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName()), this);
    m_errorBox = m_ownErrorBox.get();
  }
  m_session = std::make_unique<ProjectSession>(m_list, m_report, *m_dialogs, m_policy.dataFolder);
  m_loadJob = MakeLoadJob(std::move(services.projectLoader));
  // Offered first, so the controls that close on Esc (the find bar) are asked before it.
  OfferEscapeTo([this] { return StopLoad(); });

  BuildLayout(services.defaultPassword);

  m_host = std::make_unique<WindowBuildHost>(
      BuildControls{m_usePassword, m_password, m_useCryptography, m_useAutosave, m_progressGauge},
      *m_dialogs, m_list, *m_session, *m_errorBox, [this] { return m_closing; },
      m_policy.dataFolder);
  m_runner = std::make_unique<BuildRunner>([this] { return m_commandsRunning > 0; });
}

MainWindow::~MainWindow() = default;

const std::string& MainWindow::CurrentProjectPath() const noexcept {
  return m_session->CurrentProjectPath();
}

void MainWindow::ShowFailure(const std::exception_ptr& error) {
  m_errorBox->ShowFailure(error);
}

void MainWindow::LoadProjectFile(const std::string& path) {
  RunCommand([&] { StartLoad(path, false); });
}

void MainWindow::WireCommands(const CommandLabels& commands) {
  struct Wiring {
    CommandLabel* control;
    void (MainWindow::*click)();
    QKeySequence shortcut;
    const char* tip;
  };
  const Wiring wirings[] = {
      {commands.loadProject, &MainWindow::LoadProject, QKeySequence(Qt::CTRL | Qt::Key_O),
       "Load a project file"},
      {commands.saveProject, &MainWindow::SaveProject, QKeySequence(Qt::CTRL | Qt::Key_S),
       "Save the list as a project file"},
      {commands.clearAll, &MainWindow::ClearAll, QKeySequence(Qt::CTRL | Qt::Key_N),
       "Empty the list and forget the project file"},
      {commands.addFiles, &MainWindow::AddFiles, QKeySequence(Qt::Key_Insert),
       "Add files to the list"},
      {commands.deleteFiles, &MainWindow::DeleteCheckedFiles, QKeySequence(Qt::Key_Delete),
       "Remove the checked files from the list"},
      {commands.checkAll, &MainWindow::CheckAllFiles, QKeySequence(Qt::CTRL | Qt::Key_A),
       "Check every file"},
      {commands.uncheckAll, &MainWindow::UncheckAllFiles,
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), "Uncheck every file"},
      {commands.createPackage, &MainWindow::CreatePackage, QKeySequence(Qt::CTRL | Qt::Key_B),
       "Build a package from the list"},
  };
  for (const Wiring& wiring : wirings) {
    connect(wiring.control, &CommandLabel::clicked, this, wiring.click);
    connect(wiring.control, &CommandLabel::pointerEntered, this,
            [this](QObject* label) { ShowCommandLabelHover(label, true); });
    connect(wiring.control, &CommandLabel::pointerLeft, this,
            [this](QObject* label) { ShowCommandLabelHover(label, false); });
    QString tip = QString::fromLatin1(wiring.tip);
    if (!wiring.shortcut.isEmpty()) {
      // A window shortcut: a text box that uses the same key for editing (Delete, Ctrl+A in the
      // password box) takes it first.
      auto* shortcut = new QShortcut(wiring.shortcut, this);
      shortcut->setContext(Qt::WindowShortcut);
      connect(shortcut, &QShortcut::activated, this, wiring.click);
      tip += QStringLiteral(" (") + wiring.shortcut.toString(QKeySequence::NativeText) +
             QLatin1Char(')');
    }
    wiring.control->setToolTip(tip);
    wiring.control->SetKey(wiring.shortcut);
  }
  WireFoldToggles();
  WireMoves();
  WirePackageView();
  m_fileListView->SetMarkToggler([this](int row) {
    RunCommand([this, row] {
      RecordListEdit(QStringLiteral("mark"), [this, row] { m_list.ToggleChecked(row); });
    });
  });
  m_undoStack.setUndoLimit(kUndoSteps);
  const struct {
    QKeySequence keys;
    void (MainWindow::*action)();
  } undoKeys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Z), &MainWindow::UndoListEdit},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &MainWindow::RedoListEdit},
      {QKeySequence(Qt::CTRL | Qt::Key_Y), &MainWindow::RedoListEdit},
  };
  for (const auto& key : undoKeys) {
    // The password box keeps its own use of these keys.
    auto* shortcut = new QShortcut(key.keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, key.action);
  }
}

void MainWindow::LoadProject() {
  RunCommand([this] {
    if (const std::optional<std::string> chosen = m_session->ChooseProjectToLoad()) {
      StartLoad(*chosen, true);
    }
  });
}

void MainWindow::SaveProject() {
  RunCommand([this] { m_session->SaveProject(); });
}

void MainWindow::ClearAll() {
  RunCommand(
      [this] { RecordListEdit(QStringLiteral("clear all"), [this] { m_session->ClearAll(); }); });
}

void MainWindow::AddFiles() {
  RunCommand([this] {
    if (const auto paths = m_dialogs->ChooseFilesToAdd()) {
      RecordListEdit(QStringLiteral("add file"), [this, &paths] { m_list.AddPaths(*paths); });
    }
  });
}

void MainWindow::DeleteCheckedFiles() {
  RunCommand([this] {
    RecordListEdit(QStringLiteral("delete file"), [this] { m_list.DeleteChecked(); });
  });
}

void MainWindow::CheckAllFiles() {
  RunCommand([this] {
    RecordListEdit(QStringLiteral("select all"), [this] { m_list.SetAllChecked(true); });
  });
}

void MainWindow::UncheckAllFiles() {
  RunCommand([this] {
    RecordListEdit(QStringLiteral("unselect all"), [this] { m_list.SetAllChecked(false); });
  });
}

void MainWindow::CreatePackage() {
  // A build's own failures become report lines; what reaches here came before it started.
  RunCommand([this] {
    // The record cache is silent here, as nothing in it can change a package.
    const BuildResources resources =
        m_buildResources ? *m_buildResources : BuildResourcesFor(m_policy);
    m_runner->Start(
        std::make_unique<PackageBuild>(m_list, m_report, *m_host, m_generator, resources),
        std::make_unique<ReportPacing>(*m_reportModel));
  });
}

void MainWindow::TickRows(const QString& text,
                          const std::function<std::vector<std::int32_t>()>& rows) {
  RunCommand([&] {
    const std::vector<std::int32_t> ticked = rows();
    RecordListEdit(text, [&] {
      for (const std::int32_t row : ticked) {
        m_list.SetChecked(row, true);
      }
    });
  });
}

void MainWindow::AddDroppedPaths(const std::vector<std::string>& paths) {
  InsertDroppedPaths(paths, m_list.Count());
}

void MainWindow::InsertDroppedPaths(const std::vector<std::string>& paths, int row) {
  RunCommand([this, &paths, row] {
    const DroppedPaths dropped = ExpandDroppedPaths(paths);
    // Reading the folders takes no turn of the event loop, so the row still means what it did.
    const std::int32_t position = std::clamp(row, 0, m_list.Count());
    RecordListEdit(QStringLiteral("drop"),
                   [this, &dropped, position] { m_list.InsertPaths(position, dropped.paths); });
    if (!dropped.skipped.empty()) {
      throw EFOpenError(SkippedDropsMessage(dropped.skipped));
    }
  });
}

void MainWindow::RunCommandFunction(const std::function<void()>& command) {
  RunCommand(command);
}

void MainWindow::UndoListEdit() {
  RunCommand([this] {
    m_undoStack.undo();
    m_lastSnapshot.reset();
  });
}

void MainWindow::RedoListEdit() {
  RunCommand([this] {
    m_undoStack.redo();
    m_lastSnapshot.reset();
  });
}

void MainWindow::ToggleSection(Section section) {
  FoldingSection& folding = m_sections[static_cast<std::size_t>(section)];
  if (folding.panel == nullptr || folding.body == nullptr) {
    return;
  }
  const bool expanded = Docker::TakesRoom(folding.body);
  if (expanded) {
    folding.focus.Fold(folding.panel);
  } else {
    folding.focus.Unfold();
  }
  folding.body->setVisible(!expanded);
  if (folding.toggle != nullptr) {
    folding.toggle->SetExpanded(!expanded);
  }
  folding.panel->resize(folding.panel->width(),
                        expanded ? folding.foldedHeight : folding.expandedHeight);
  // A hidden window sends no resize events, so its docking is redone here.
  Docker::ApplyTo(folding.panel);
  Docker::ApplyTo(folding.panel->parentWidget());
}

void MainWindow::ShowCommandLabelHover(QObject* label, bool hovered) {
  if (auto* command = qobject_cast<CommandLabel*>(label)) {
    command->SetColor(QColor(hovered ? kCommandHoverColour : kCommandRestColour));
  }
}

void MainWindow::ShowBannerLabelHover(bool hovered) {
  if (m_bannerLabel != nullptr) {
    m_bannerLabel->setAutoFillBackground(hovered);
    m_bannerLabel->update();
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_bannerLabel) {
    if (event->type() == QEvent::Enter) {
      ShowBannerLabelHover(true);
    } else if (event->type() == QEvent::Leave) {
      ShowBannerLabelHover(false);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Every build stops, its item in progress at the next piece; each drops its temporary file
  // and keeps the previous package.
  m_closing = true;
  m_runner->StopAll();
  // A load still reading changes nothing now; its thread ends within a step.
  m_loadJob->Stop();
  // Closing asks nothing, so a list that was never saved is kept as a recovery project in the
  // data folder instead of being lost. The window is going: a failure can only be told on
  // standard error.
  try {
    const std::time_t now = std::time(nullptr);
    std::tm localTime{};
    localtime_r(&now, &localTime);
    m_session->KeepUnsavedList(localTime);
  } catch (...) {
    std::cerr << "tessor-pak-editor: the unsaved list could not be kept: "
              << DescribeFailure(std::current_exception()).message << '\n';
  }
  event->accept();
}

}  // namespace tessor::ui
