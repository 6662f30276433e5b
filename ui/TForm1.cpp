/*
 * Ties the window's controls to the operations behind them. A list command's click or shortcut
 * reaches a handler that works inside RunCommand, so a failure ends in the error box; handlers
 * that edit the list also go through RecordListEdit, which compares snapshots from before and
 * after and pushes an undo step when they differ. The constructor sets up dialogs and error box,
 * then the session, the layout and the build host, because the later ones use what the earlier
 * ones made. Closing the window raises a flag that the build host can read.
 */
#include "ui/TForm1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <thread>
#include <utility>

#include "core/CacheFolder.h"
#include "core/CompressorSetting.h"
#include "core/Errors.h"
#include "core/PackageBuilder.h"
#include "project/DroppedPaths.h"
#include "ui/ApplicationTitle.h"
#include "ui/BuildReportModel.h"
#include "ui/ControlFactory.h"
#include "ui/Docker.h"
#include "ui/ErrorBox.h"
#include "ui/FileListModel.h"
#include "ui/FileListView.h"
#include "ui/ListEditCommand.h"
#include "ui/QtFileDialogs.h"
#include "ui/WindowBuildHost.h"
#include "ui/widgets/TGauge.h"
#include "ui/widgets/TTessor.h"
#include "ui/widgets/TTessorText.h"

// The pictures are compiled into this static library; nothing else refers to them, so they are
// registered by hand before the first window uses them.
static void InitArtwork() {
  Q_INIT_RESOURCE(artwork);
}

namespace tessor::ui {
namespace {

// A section is expanded while its flag control shows; folding leaves only its header.
void ToggleFold(QWidget* section, QWidget* flag, int foldedHeight, int expandedHeight) {
  if (section == nullptr || flag == nullptr) {
    return;
  }
  // Docker::TakesRoom is asked instead of isVisible(), which is false for every child while the
  // window itself is hidden and would make an expanded section look folded.
  const bool expanded = Docker::TakesRoom(flag);
  flag->setVisible(!expanded);
  // The new height must be set before docking: the section first lays out its own children in it,
  // then the parent moves the neighbours to fit. Folding pan_pakopt, for example, takes it from
  // 182 to 21 and leaves 161 pixels for the rest of the sidebar.
  section->resize(section->width(), expanded ? foldedHeight : expandedHeight);
  // A hidden window sends no resize events, so its docking is redone here.
  Docker::ApplyTo(section);
  Docker::ApplyTo(section->parentWidget());
}

// Each step that changes the list's paths keeps one copy of them; this bounds what a long
// session over a very long list can hold.
constexpr int kUndoSteps = 50;

void SetHover(TTessorText* command, bool hovered) {
  if (command != nullptr) {
    command->SetColor(QColor(hovered ? kCommandHoverColour : kCommandRestColour));
  }
}

}  // namespace

template <typename Command>
void TForm1::RunCommand(Command&& command) {
  // Handlers are called from Qt's event delivery, which exceptions must not cross, so everything
  // is caught here whatever its type.
  try {
    std::forward<Command>(command)();
  } catch (...) {
    m_errorBox->ShowFailure(std::current_exception());
  }
}

template <typename Edit>
void TForm1::RecordListEdit(const QString& text, Edit&& edit) {
  // Taken before the edit runs; it becomes the state that undo returns to.
  ListSnapshot before = SnapshotNow();
  // The work sits in a destructor so that it runs both on a normal return and while an exception
  // from the edit unwinds. RunCommand, further out, shows the error after the step has been
  // recorded.
  struct RecordOnExit {
    TForm1& window;
    const QString& text;
    ListSnapshot& before;
    ~RecordOnExit() {
      ListSnapshot after = window.SnapshotNow();
      // A copy, because after itself is moved into the undo command below.
      window.m_lastSnapshot = after;
      if (!after.SameAs(before)) {
        // QUndoStack::push calls the command's redo() at once, so ListEditCommand meets a list
        // that already holds the after state.
        window.m_undoStack.push(new ListEditCommand(text, window.m_list, *window.m_session,
                                                    std::move(before), std::move(after)));
      }
    }
  } record{*this, text, before};
  std::forward<Edit>(edit)();
}

// Takes the project path along with the list, as loading and clearing go through the session and
// not just the list. The last snapshot is passed for sharing paths; the pointer is null before the
// first recorded edit and after an undo or redo.
ListSnapshot TForm1::SnapshotNow() {
  return ListSnapshot::Take(m_list, m_session->CurrentProjectPath(),
                            m_lastSnapshot ? &*m_lastSnapshot : nullptr);
}

TForm1::TForm1(WindowServices services)
    : m_fileListModel(std::make_unique<FileListModel>(m_list)),
      m_reportModel(std::make_unique<BuildReportModel>(m_report)),
      m_generator(std::move(services.seedSource)) {
  // Comes before BuildLayout, which sets the icon and makes the pictures.
  InitArtwork();
  // Objects passed in are kept as plain pointers and not owned, so the caller must keep them alive
  // as long as the window. The window owns only the ones it makes itself.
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
  // The session gets references to the list, the report and the dialogs, so m_dialogs must be set
  // by now.
  m_session =
      services.dataFolderPath
          ? std::make_unique<ProjectSession>(m_list, m_report, *m_dialogs, *services.dataFolderPath)
          : std::make_unique<ProjectSession>(m_list, m_report, *m_dialogs);

  BuildLayout(services.defaultPassword);

  // Built after the layout, since the option controls and the gauge are null until then. The
  // lambda captures the window and not the flag's value, so a close during a build is seen at the
  // next call.
  m_host = std::make_unique<WindowBuildHost>(
      BuildControls{use_passw, use_maskpasw, use_crypt, use_autosave, pak_bar}, *m_dialogs, m_list,
      *m_errorBox, [this] { return m_closing; }, services.dataFolderPath);
}

// Defined here because the header only forward-declares the types behind several unique_ptr
// members, and deleting them needs the full types.
TForm1::~TForm1() = default;

const std::string& TForm1::CurrentProjectPath() const noexcept {
  return m_session->CurrentProjectPath();
}

void TForm1::ShowFailure(const std::exception_ptr& error) {
  m_errorBox->ShowFailure(error);
}

void TForm1::LoadProjectFile(const std::string& path) {
  // Does not pass through RecordListEdit, so unlike pak_projectClick it adds no undo step.
  RunCommand([&] { m_session->LoadProjectFile(path); });
}

void TForm1::WireCommands() {
  // One row for each command label: the slots for click, enter and leave, an optional shortcut,
  // and the tip text. An empty shortcut means the command can only be clicked.
  struct Wiring {
    TTessorText* control;
    void (TForm1::*click)();
    void (TForm1::*enter)(QObject*);
    void (TForm1::*leave)(QObject*);
    QKeySequence shortcut;
    const char* tip;
  };
  const Wiring wirings[] = {
      {pak_project, &TForm1::pak_projectClick, &TForm1::pak_projectMouseEnter,
       &TForm1::pak_projectMouseLeave, QKeySequence(Qt::CTRL | Qt::Key_O), "Load a project file"},
      {pak_save, &TForm1::pak_saveClick, &TForm1::pak_saveMouseEnter, &TForm1::pak_saveMouseLeave,
       QKeySequence(Qt::CTRL | Qt::Key_S), "Save the list as a project file"},
      {pak_delprj,
       &TForm1::pak_delprjClick,
       &TForm1::pak_delprjMouseEnter,
       &TForm1::pak_delprjMouseLeave,
       {},
       "Empty the list and forget the project file"},
      {pak_add, &TForm1::pak_addClick, &TForm1::pak_addMouseEnter, &TForm1::pak_addMouseLeave,
       QKeySequence(Qt::Key_Insert), "Add files to the list"},
      {pak_delete, &TForm1::pak_deleteClick, &TForm1::pak_deleteMouseEnter,
       &TForm1::pak_deleteMouseLeave, QKeySequence(Qt::Key_Delete),
       "Remove the checked files from the list"},
      {pak_select, &TForm1::pak_selectClick, &TForm1::pak_selectMouseEnter,
       &TForm1::pak_selectMouseLeave, QKeySequence(Qt::CTRL | Qt::Key_A), "Check every file"},
      {pak_unselect, &TForm1::pak_unselectClick, &TForm1::pak_unselectMouseEnter,
       &TForm1::pak_unselectMouseLeave, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
       "Uncheck every file"},
      {pak_create, &TForm1::pak_createClick, &TForm1::pak_createMouseEnter,
       &TForm1::pak_createMouseLeave, QKeySequence(Qt::CTRL | Qt::Key_B),
       "Build a package from the list"},
  };
  for (const Wiring& wiring : wirings) {
    // Needs the controls to exist, so BuildLayout calls this after building the sidebar and the
    // list area.
    connect(wiring.control, &TTessorText::Clicked, this, wiring.click);
    connect(wiring.control, &TTessorText::OnMouseEnter, this, wiring.enter);
    connect(wiring.control, &TTessorText::OnMouseLeave, this, wiring.leave);
    QString tip = QString::fromLatin1(wiring.tip);
    if (!wiring.shortcut.isEmpty()) {
      // A window shortcut: a text box that uses the same key for editing (Delete, Ctrl+A in the
      // password box) takes it first.
      auto* shortcut = new QShortcut(wiring.shortcut, this);
      shortcut->setContext(Qt::WindowShortcut);
      connect(shortcut, &QShortcut::activated, this, wiring.click);
      // Where keys are written out as text, the first row's tip becomes "Load a project file
      // (Ctrl+O)"; a row without a shortcut keeps its plain tip.
      tip += QStringLiteral(" (") + wiring.shortcut.toString(QKeySequence::NativeText) +
             QLatin1Char(')');
    }
    wiring.control->setToolTip(tip);
  }
  connect(Tessor11, &TTessor::Clicked, this, &TForm1::Tessor11Click);
  connect(Tessor12, &TTessor::Clicked, this, &TForm1::Tessor12Click);
  connect(Tessor13, &TTessor::Clicked, this, &TForm1::Tessor13Click);
  connect(Tessor17, &TTessor::Clicked, this, &TForm1::Tessor17Click);
  connect(CheckListBox1, &FileListView::PathsDropped, this, &TForm1::CheckListBox1Dropped);
  // The view reports a row and the window flips it here, so each mark change gets the same error
  // handling and its own undo step.
  CheckListBox1->SetMarkToggler([this](int row) {
    RunCommand([this, row] {
      RecordListEdit(QStringLiteral("mark"), [this, row] { m_list.ToggleChecked(row); });
    });
  });
  // Qt accepts a limit only while the stack is empty, so it is set before any command can push.
  // The 51st step then drops the oldest one.
  m_undoStack.setUndoLimit(kUndoSteps);
  // Redo is listed twice because two key combinations lead to it.
  const struct {
    QKeySequence keys;
    void (TForm1::*action)();
  } undoKeys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm1::UndoListEdit},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm1::RedoListEdit},
      {QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm1::RedoListEdit},
  };
  for (const auto& key : undoKeys) {
    // The password box keeps its own use of these keys.
    auto* shortcut = new QShortcut(key.keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, key.action);
  }
}

void TForm1::pak_projectClick() {
  RunCommand([this] {
    RecordListEdit(QStringLiteral("load project"), [this] { m_session->LoadProject(); });
  });
}

void TForm1::pak_saveClick() {
  RunCommand([this] { m_session->SaveProject(); });
}

void TForm1::pak_delprjClick() {
  RunCommand(
      [this] { RecordListEdit(QStringLiteral("clear all"), [this] { m_session->ClearAll(); }); });
}

void TForm1::pak_addClick() {
  RunCommand([this] {
    // The dialog comes before any snapshot; a cancelled one gives an empty optional and the list
    // is left alone.
    if (const auto paths = m_dialogs->ChooseFilesToAdd()) {
      RecordListEdit(QStringLiteral("add file"), [this, &paths] { m_list.AddPaths(*paths); });
    }
  });
}

void TForm1::pak_deleteClick() {
  RunCommand([this] {
    RecordListEdit(QStringLiteral("delete file"), [this] { m_list.DeleteChecked(); });
  });
}

void TForm1::pak_selectClick() {
  RunCommand([this] {
    RecordListEdit(QStringLiteral("select all"), [this] { m_list.SetAllChecked(true); });
  });
}

void TForm1::pak_unselectClick() {
  RunCommand([this] {
    RecordListEdit(QStringLiteral("unselect all"), [this] { m_list.SetAllChecked(false); });
  });
}

void TForm1::pak_createClick() {
  // A build's own failures become report lines; what reaches here came before it started.
  RunCommand([this] {
    BuildResources resources;
    // hardware_concurrency() may return 0 when the count is unknown; max turns that into one
    // worker.
    resources.workers = std::max(1u, std::thread::hardware_concurrency());
    // Rebuilds copy the records of unchanged files from the package they replace; the cache
    // is silent here, as nothing in it can change a package.
    resources.recordCacheFolder =
        CacheFolder::DefaultPath(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
    resources.compressor = ReadCompressorSetting();
    // Lives until the lambda ends, so pacing covers the whole run and stops even if Run throws.
    const ReportPacing pacing(*m_reportModel);
    PackageBuilder(m_list, m_report, *m_host, m_generator, resources).Run();
  });
}

void TForm1::CheckListBox1Dropped(const std::vector<std::string>& paths) {
  RunCommand([this, &paths] {
    // Expanded before the snapshot is taken, so a failure here leaves the list and the undo
    // history untouched.
    const DroppedPaths dropped = ExpandDroppedPaths(paths);
    RecordListEdit(QStringLiteral("drop"), [this, &dropped] { m_list.AddPaths(dropped.paths); });
    if (!dropped.skipped.empty()) {
      // Thrown only after the usable paths are in the list and recorded. Of three dropped paths
      // with one skipped, two are added as one undo step, and RunCommand then shows the message.
      throw EFOpenError(SkippedDropsMessage(dropped.skipped));
    }
  });
}

void TForm1::UndoListEdit() {
  RunCommand([this] {
    m_undoStack.undo();
    // The list no longer matches what the last recorded command left, so the next snapshot must
    // not build on it. RedoListEdit does the same.
    m_lastSnapshot.reset();
  });
}

void TForm1::RedoListEdit() {
  RunCommand([this] {
    m_undoStack.redo();
    m_lastSnapshot.reset();
  });
}

void TForm1::Tessor11Click() {
  // The heights must match BuildSidebar: 21 is the header alone and 182 the full section. The two
  // handlers below follow the same rule with 99 and 52.
  ToggleFold(pan_pakopt, Tessor4, 21, 182);
}

void TForm1::Tessor12Click() {
  ToggleFold(pan_pakmore, Tessor7, 21, 99);
}

void TForm1::Tessor13Click() {
  ToggleFold(pan_pakrun, Tessor9, 21, 52);
}

void TForm1::Tessor17Click() {
  // Here the list is the flag control. 28 is the height of the report title and 157 that of the
  // whole panel, both as set in BuildListArea.
  ToggleFold(pan_pakerr, error_list, 28, 157);
}

void TForm1::pak_projectMouseEnter(QObject*) {
  SetHover(pak_project, true);
}
void TForm1::pak_projectMouseLeave(QObject*) {
  SetHover(pak_project, false);
}
void TForm1::pak_saveMouseEnter(QObject*) {
  SetHover(pak_save, true);
}
void TForm1::pak_saveMouseLeave(QObject*) {
  SetHover(pak_save, false);
}
void TForm1::pak_delprjMouseEnter(QObject*) {
  SetHover(pak_delprj, true);
}
void TForm1::pak_delprjMouseLeave(QObject*) {
  SetHover(pak_delprj, false);
}
void TForm1::pak_addMouseEnter(QObject*) {
  SetHover(pak_add, true);
}
void TForm1::pak_addMouseLeave(QObject*) {
  SetHover(pak_add, false);
}
void TForm1::pak_deleteMouseEnter(QObject*) {
  SetHover(pak_delete, true);
}
void TForm1::pak_deleteMouseLeave(QObject*) {
  SetHover(pak_delete, false);
}
void TForm1::pak_selectMouseEnter(QObject*) {
  SetHover(pak_select, true);
}
void TForm1::pak_selectMouseLeave(QObject*) {
  SetHover(pak_select, false);
}
void TForm1::pak_unselectMouseEnter(QObject*) {
  SetHover(pak_unselect, true);
}
void TForm1::pak_unselectMouseLeave(QObject*) {
  SetHover(pak_unselect, false);
}
void TForm1::pak_createMouseEnter(QObject*) {
  SetHover(pak_create, true);
}
void TForm1::pak_createMouseLeave(QObject*) {
  SetHover(pak_create, false);
}

void TForm1::lb_pakMouseEnter(QObject*) {
  if (lb_pak != nullptr) {
    // The fill uses the black Window colour that BuildBanner put in the label's palette; without
    // the fill the banner picture shows behind the text.
    lb_pak->setAutoFillBackground(true);
    lb_pak->update();
  }
}

void TForm1::lb_pakMouseLeave(QObject*) {
  if (lb_pak != nullptr) {
    lb_pak->setAutoFillBackground(false);
    lb_pak->update();
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // BuildBanner installs this filter on lb_pak, whose enter and leave events are turned into
  // handler calls here.
  if (watched == lb_pak) {
    if (event->type() == QEvent::Enter) {
      lb_pakMouseEnter(watched);
    } else if (event->type() == QEvent::Leave) {
      lb_pakMouseLeave(watched);
    }
  }
  // The event is passed on and not swallowed, so the label still handles it itself.
  return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A build running below us sees this at its next step, stops and drops its temporary file;
  // the window itself is destroyed only after that build has returned.
  m_closing = true;
  event->accept();
}

}  // namespace tessor::ui
