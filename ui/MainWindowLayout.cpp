// How the window is put together: every control with its place, size, colour and font, docked
// in the order the layout gives.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "ui/MainWindow.h"
#include "ui/app/ApplicationIcon.h"
#include "ui/layout/ControlFactory.h"
#include "ui/layout/Docker.h"
#include "ui/list/FileListView.h"
#include "ui/packaging/BuildReportModel.h"
#include "ui/widgets/CommandLabel.h"
#include "ui/widgets/FindBar.h"
#include "ui/widgets/FocusFrameListView.h"
#include "ui/widgets/FoldToggle.h"
#include "ui/widgets/ListRowDelegate.h"
#include "ui/widgets/OptionCheckBox.h"
#include "ui/widgets/PasswordBox.h"
#include "ui/widgets/PictureControl.h"
#include "ui/widgets/ProgressGauge.h"

namespace tessor::ui {
namespace {

using Align = Docker::Align;

// From left to right the window is 4 + 185 + 11 + 584 = 784 pixels wide. BuildLayout writes the
// positions right of the sidebar, 189 and 200, as plain numbers, so a new width here means
// changing those as well.
constexpr int kSidebarWidth = 185;
// Also the folded height of the three sidebar sections, and the y at which their body pictures
// start.
constexpr int kHeaderHeight = 21;
// Two 7-pixel rules, at the top and bottom of the title, with a 14-pixel strip between them for
// the toggle: 7 + 14 + 7 = 28.
constexpr int kReportTitleHeight = 28;

// The foldable sections, in the order of MainWindow::Section: the section's panel, the picture
// whose click folds it, the control whose visibility is its expanded state, and its heights
// folded (its header alone) and expanded. Both the layout and the folding take them from here.
struct SectionPlan {
  // The three names become Qt object names; BuildSection and BuildListArea give them to the
  // controls they create.
  const char* panel;
  const char* toggle;
  const char* body;
  int foldedHeight;
  int expandedHeight;
};
// Looked up by casting a Section to an index, with no range check: a new section needs its row at
// the same position as its enum value. The expanded heights tie in with fixed positions elsewhere:
// 182 + 99 + 52 = 333 is where the sidebar's filler starts, and the report's 328 + 157 = 485 is
// where the panel under it starts.
constexpr SectionPlan kSectionPlans[] = {
    {"pan_pakopt", "Tessor11", "Tessor4", kHeaderHeight, 182},
    {"pan_pakmore", "Tessor12", "Tessor7", kHeaderHeight, 99},
    {"pan_pakrun", "Tessor13", "Tessor9", kHeaderHeight, 52},
    {"pan_pakerr", "Tessor17", "error_list", kReportTitleHeight, 157},
};

// The parent owns the box. StrongFocus lets both Tab and a click focus it, which SetTabOrder
// relies on to reach it.
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QRect& geometry) {
  auto* box = new OptionCheckBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(geometry);
  box->setFocusPolicy(Qt::StrongFocus);
  return box;
}

// Sets what the file list and the report have in common, which is more than colours: no frame, one
// selected row at a time and no horizontal scroll bar.
void SetListColours(QListView* list, const QColor& background, const QColor& text) {
  // palette() gives the list's current palette, so the roles not set here keep their colours; the
  // changed copy takes effect through setPalette.
  QPalette palette = list->palette();
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::Text, text);
  list->setPalette(palette);
  list->setFrameShape(QFrame::NoFrame);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Lets Qt measure one row and use its size for the rest, so a delegate on these lists must give
  // its rows the same height.
  list->setUniformItemSizes(true);
  list->setFocusPolicy(Qt::StrongFocus);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace

// Builds the window from the outside in: first the outer panels, then the contents of the sidebar
// and the list area, and last the wiring that needs those controls. The models must exist by now,
// because BuildListArea hands them to the views.
void MainWindow::BuildLayout(const std::string& defaultPassword) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tessor Engine -  Pak Editor"));
  setWindowIcon(ApplicationIcon());
  // The size the fixed geometries below add up to: a 30-pixel banner over 497-pixel panels makes
  // 527.
  resize(784, 527);
  setFont(DefaultWindowFont());
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(kWindowColour));
  setPalette(palette);
  setAutoFillBackground(true);

  // Docking order decides who gets which space. The banner goes first and so spans the full width;
  // the left-hand panels then line up in the order they are docked; the client comes last and
  // takes what is left, 784 - 200 = 584 pixels.
  auto* docker = new Docker(this);
  docker->Dock(BuildBanner(), Align::kTop);
  docker->Dock(MakePanel(this, "Panel9", {0, 30, 4, 497}, kWindowColour), Align::kLeft);
  QWidget* sidebar = MakePanel(this, "Panel2", {4, 30, kSidebarWidth, 497}, kSidebarColour);
  docker->Dock(sidebar, Align::kLeft);
  QWidget* separatorPanel = MakePanel(this, "Panel6", {189, 30, 11, 497}, kWindowColour);
  (new Docker(separatorPanel))
      ->Dock(MakePicture(separatorPanel, "Tessor2", {0, 0, 11, 497}, "separator.png"),
             Align::kClient);
  docker->Dock(separatorPanel, Align::kLeft);
  QWidget* listArea = MakePanel(this, "Panel3", {200, 30, 584, 497}, kWindowColour);
  docker->Dock(listArea, Align::kClient);

  // The sidebar creates the command labels that WireCommands needs, and SetTabOrder links controls
  // from both the sidebar and the list area, so both are built before either call.
  const CommandLabels commands = BuildSidebar(sidebar, defaultPassword);
  BuildListArea(listArea);
  WireCommands(commands);
  SetTabOrder();
  WireFind();
  WireEntryTips();
}

// Returns the banner undocked, for BuildLayout to dock. The picture is docked inside it, while the
// label keeps a fixed place on top of the picture.
QWidget* MainWindow::BuildBanner() {
  QWidget* banner = MakePanel(this, "Panel5", {0, 0, 784, 30}, kWindowColour);
  auto* docker = new Docker(banner);
  PictureControl* picture = MakePicture(banner, "Tessor1", {0, 0, 784, 25}, "banner.png");
  // Its height follows the picture; docking gives it the width.
  picture->resize(picture->width(), picture->Picture().height());
  docker->Dock(picture, Align::kTop);
  m_bannerLabel = MakeLabel(banner, "lb_pak", QStringLiteral("Packages"), {8, 5, 60, 16},
                            CalibriFont(12, false), QColor(Qt::white));
  // A fixed size: its black background is a box, not a tight fit around the caption.
  m_bannerLabel->setGeometry(8, 5, 60, 16);
  m_bannerLabel->setAlignment(Qt::AlignCenter);
  QPalette palette = m_bannerLabel->palette();
  palette.setColor(QPalette::Window, QColor(Qt::black));
  m_bannerLabel->setPalette(palette);
  // The label and the picture are siblings that overlap, so the label has to be the upper one to
  // be seen.
  m_bannerLabel->raise();
  // The label's events pass through MainWindow::eventFilter before the label itself gets them.
  m_bannerLabel->installEventFilter(this);
  return banner;
}

// Builds the frame the three sidebar sections share, expanded, and records it in m_sections. The
// caller adds its controls to the returned panel and then docks it. Those controls are siblings of
// the body picture, not its children, so their y counts from the top of the panel and must clear
// the 21-pixel header. The report has a different shape, and BuildListArea builds it from the same
// table.
QWidget* MainWindow::BuildSection(QWidget* sidebar, Section section, const char* header,
                                  const char* headerPicture, const char* title,
                                  const QString& caption, int titleWidth, const char* icon,
                                  const char* iconFile) {
  const SectionPlan& plan = kSectionPlans[static_cast<std::size_t>(section)];
  const int height = plan.expandedHeight;
  QWidget* panel = MakePanel(sidebar, plan.panel, {0, 0, kSidebarWidth, height}, kSectionColour);
  auto* docker = new Docker(panel);

  QWidget* headerPanel =
      MakePanel(panel, header, {0, 0, kSidebarWidth, kHeaderHeight}, kHeaderColour);
  (new Docker(headerPanel))
      ->Dock(MakePicture(headerPanel, headerPicture, {0, 0, kSidebarWidth, kHeaderHeight},
                         "section_header.png"),
             Align::kClient);
  // The caption, icon and toggle are not docked but keep fixed places. They are created after the
  // header picture, so Qt stacks them above it.
  MakeLabel(headerPanel, title, caption, {24, 2, titleWidth, 13}, CalibriFont(11, true),
            palette().color(QPalette::WindowText));
  MakePicture(headerPanel, icon, {10, 3, 11, 11}, iconFile);
  FoldToggle* toggle =
      MakeFoldToggle(headerPanel, plan.toggle, {168, 3, 11, 11}, "fold_toggle.png", caption);
  docker->Dock(headerPanel, Align::kTop);

  // The body gets what the header leaves: for the options, 99 - 21 = 78 pixels starting at y 21.
  PictureControl* body =
      MakePicture(panel, plan.body, {0, kHeaderHeight, kSidebarWidth, height - kHeaderHeight},
                  "section_body.png");
  docker->Dock(body, Align::kClient);
  // WireFoldToggles takes its toggles from these entries, so it can run only after the sections
  // are built.
  m_sections[static_cast<std::size_t>(section)] = {panel, toggle, body, plan.foldedHeight,
                                                   plan.expandedHeight};
  return panel;
}

// Docks the sections from the top in the order they should appear, then the foot and the filler.
// The command labels go back to BuildLayout, which passes them to WireCommands.
MainWindow::CommandLabels MainWindow::BuildSidebar(QWidget* sidebar,
                                                   const std::string& defaultPassword) {
  auto* docker = new Docker(sidebar);

  QWidget* commandsPanel =
      BuildSection(sidebar, Section::kCommands, "Panel1", "Image5", "Label1",
                   QStringLiteral("Options packages"), 78, "Tessor5", "options_icon.png");
  const CommandLabels commands = BuildCommands(commandsPanel);
  docker->Dock(commandsPanel, Align::kTop);

  QWidget* optionsPanel =
      BuildSection(sidebar, Section::kOptions, "Panel13", "Image1", "Label3",
                   QStringLiteral("More options"), 62, "Tessor8", "more_icon.png");
  BuildOptions(optionsPanel, defaultPassword);
  docker->Dock(optionsPanel, Align::kTop);

  const QString progressTitle = QStringLiteral("Progress.");
  QWidget* progressPanel = BuildSection(sidebar, Section::kProgress, "Panel15", "Image2", "Label10",
                                        progressTitle, 42, "Tessor10", "progress_icon.png");
  // A child of the panel, created after the body picture and so drawn over it. The load progress
  // code tests this pointer for null before using it.
  m_progressGauge = new ProgressGauge(progressPanel);
  m_progressGauge->setObjectName(QStringLiteral("pak_bar"));
  m_progressGauge->setAccessibleName(progressTitle);
  m_progressGauge->setGeometry(8, 24, 169, 17);
  docker->Dock(progressPanel, Align::kTop);

  // The foot must be docked before the filler, since the client takes the remaining space: 497 -
  // 333 - 12 = 152 pixels.
  docker->Dock(MakePicture(sidebar, "Image8", {0, 485, kSidebarWidth, 12}, "sidebar_foot.png"),
               Align::kBottom);
  docker->Dock(MakePicture(sidebar, "Image7", {0, 333, kSidebarWidth, 152}, "sidebar_filler.png"),
               Align::kClient);
  return commands;
}

// Creates one label per table row and stores it through a member pointer, so the row itself says
// which field it fills. A new field in CommandLabels needs a row here to get its label.
MainWindow::CommandLabels MainWindow::BuildCommands(QWidget* section) {
  struct Command {
    CommandLabel* CommandLabels::*label;
    const char* name;
    const char* caption;
    int top;
    int fontHeight;
  };
  // The tops are 19 apart for labels 17 high, a gap of 2 pixels. The last ends at 157 + 17 = 174,
  // inside the section's 182; another row would need a taller section in kSectionPlans.
  const Command commands[] = {
      {&CommandLabels::loadProject, "pak_project", " load project", 24, 11},
      {&CommandLabels::saveProject, "pak_save", " save project", 43, 11},
      {&CommandLabels::clearAll, "pak_delprj", " clear all", 62, 11},
      {&CommandLabels::addFiles, "pak_add", " add file", 81, 12},
      {&CommandLabels::deleteFiles, "pak_delete", " delete file", 100, 12},
      {&CommandLabels::checkAll, "pak_select", " select all", 119, 12},
      {&CommandLabels::uncheckAll, "pak_unselect", " unselect all", 138, 12},
      {&CommandLabels::createPackage, "pak_create", " create pak", 157, 12},
  };
  CommandLabels labels;
  for (const Command& command : commands) {
    auto* label = new CommandLabel(section);
    label->setObjectName(QString::fromLatin1(command.name));
    label->setGeometry(8, command.top, 169, 17);
    label->SetCaption(QString::fromLatin1(command.caption));
    label->setFont(CalibriFont(command.fontHeight, true));
    label->SetColor(QColor(kCommandRestColour));
    // Keeps the label above the body picture, a sibling that covers the same area.
    label->raise();
    // Member access binds tighter than .*, so this reads as labels.*(command.label).
    labels.*command.label = label;
  }
  return labels;
}

// Places the controls by hand over the section's body picture. The password field fills the gap
// between the first two check boxes, from 43 to 60, and the next box starts at 61.
void MainWindow::BuildOptions(QWidget* section, const std::string& defaultPassword) {
  const QFont labelFont = CalibriFont(11, true);
  // Each check box is named by the caption beside it: the label is its buddy, which screen
  // readers hear as "labelled by". The captions have no mnemonic, so clicking or typing on a
  // label still leaves its box alone.
  m_usePassword = MakeCheckBox(section, "use_passw", {8, 24, 17, 17});
  MakeLabel(section, "Label5", QStringLiteral("use password."), {26, 25, 64, 13}, labelFont,
            Qt::black)
      ->setBuddy(m_usePassword);

  // Every character shows as "o" (code 111); the limit counts characters, as the command line
  // does.
  m_password = new PasswordBox(32, QLatin1Char('o'), section);
  m_password->setObjectName(QStringLiteral("use_maskpasw"));
  m_password->setGeometry(8, 43, 169, 17);
  m_password->setFont(CalibriFont(11, false));
  // Flat, one-pixel frame.
  m_password->setStyleSheet(QStringLiteral(
      "QLineEdit { border: 1px solid #7A7A7A; background: palette(base); padding: 0px; }"));
  // fromStdString reads the bytes as UTF-8, so the default password has to be in that encoding to
  // keep its characters.
  m_password->SetPassword(QString::fromStdString(defaultPassword));
  m_password->setFocusPolicy(Qt::StrongFocus);
  m_password->setAccessibleName(QStringLiteral("Password"));

  m_useCryptography = MakeCheckBox(section, "use_crypt", {8, 61, 17, 17});
  MakeLabel(section, "Label6", QStringLiteral("use cryptography."), {26, 62, 81, 13}, labelFont,
            Qt::black)
      ->setBuddy(m_useCryptography);
  m_useAutosave = MakeCheckBox(section, "use_autosave", {8, 77, 17, 17});
  MakeLabel(section, "Label8", QStringLiteral("use autosave."), {26, 78, 62, 13}, labelFont,
            Qt::black)
      ->setBuddy(m_useAutosave);
}

// Fills the holder from its edges inwards: title at the top, then the bottom panel, the report and
// the find bar stacked upwards from the bottom, and the file list last in what remains. Docking
// these in another order would change which lies above which.
void MainWindow::BuildListArea(QWidget* listArea) {
  auto* areaDocker = new Docker(listArea);
  areaDocker->Dock(MakePanel(listArea, "Panel8", {576, 0, 8, 497}, kWindowColour), Align::kRight);
  QWidget* listHolder = MakePanel(listArea, "Panel11", {0, 0, 576, 497}, kWindowColour);
  areaDocker->Dock(listHolder, Align::kClient);
  auto* docker = new Docker(listHolder);
  const QColor windowText = palette().color(QPalette::WindowText);

  QWidget* listTitle = MakePanel(listHolder, "Panel4", {0, 0, 576, 21}, kWindowColour);
  (new Docker(listTitle))
      ->Dock(MakePicture(listTitle, "Tessor3", {0, 14, 576, 7}, "rule.png"), Align::kBottom);
  MakePicture(listTitle, "Tessor6", {2, 2, 11, 11}, "list_icon.png");
  // Kept so that its text can also serve as the file list's accessible name below.
  const QLabel* listTitleLabel =
      MakeLabel(listTitle, "Label2", QStringLiteral("List of files to add to the package."),
                {17, 1, 151, 13}, CalibriFont(11, true), windowText);
  docker->Dock(listTitle, Align::kTop);
  docker->Dock(MakePanel(listHolder, "Panel7", {0, 485, 576, 12}, kWindowColour), Align::kBottom);

  // The report shares the sidebar's table but not BuildSection: its title is 28 high with a rule
  // at each edge, and its body is the list view itself rather than a picture.
  const SectionPlan& plan = kSectionPlans[static_cast<std::size_t>(Section::kReport)];
  QWidget* reportPanel =
      MakePanel(listHolder, plan.panel, {0, 328, 576, plan.expandedHeight}, kReportPanelColour);
  auto* reportDocker = new Docker(reportPanel);
  QWidget* reportTitle =
      MakePanel(reportPanel, "Panel12", {0, 0, 576, plan.foldedHeight}, kWindowColour);
  auto* titleDocker = new Docker(reportTitle);
  titleDocker->Dock(MakePicture(reportTitle, "Tessor16", {0, 0, 576, 7}, "rule.png"), Align::kTop);
  titleDocker->Dock(MakePicture(reportTitle, "Tessor14", {0, 21, 576, 7}, "rule.png"),
                    Align::kBottom);
  const QString reportTitleText = QStringLiteral("List of errors and warnings.");
  // Docked after the two rules, so it gets the strip between them and not the title's full height.
  FoldToggle* toggle = MakeFoldToggle(reportTitle, plan.toggle, {560, 7, 16, 14},
                                      "report_toggle.png", reportTitleText);
  titleDocker->Dock(toggle, Align::kRight);
  MakePicture(reportTitle, "Tessor15", {2, 9, 11, 11}, "report_icon.png");
  MakeLabel(reportTitle, "Label7", reportTitleText, {17, 8, 122, 13}, CalibriFont(11, true),
            windowText);
  reportDocker->Dock(reportTitle, Align::kTop);

  m_reportView = new FocusFrameListView(reportPanel);
  m_reportView->setObjectName(QString::fromLatin1(plan.body));
  // The lists' titles stand apart from them, so screen readers are told them by name.
  m_reportView->setAccessibleName(reportTitleText);
  // The list starts below the title and takes the rest of the expanded panel, 157 - 28 = 129
  // pixels.
  m_reportView->setGeometry(0, plan.foldedHeight, 576, plan.expandedHeight - plan.foldedHeight);
  m_reportView->setFont(CalibriFont(11, false));
  SetListColours(m_reportView, palette().color(QPalette::Base), QColor(kReportTextColour));
  // A view does not take ownership of its delegate, so the view is passed as the parent to have it
  // deleted along with the list.
  m_reportView->setItemDelegate(
      new ListRowDelegate(16, QColor(kReportTextColour), false, m_reportView));
  // setModel does not take ownership either: m_reportModel keeps the model and has to outlive its
  // use by the view.
  m_reportView->setModel(m_reportModel.get());
  reportDocker->Dock(m_reportView, Align::kClient);
  docker->Dock(reportPanel, Align::kBottom);
  m_sections[static_cast<std::size_t>(Section::kReport)] = {
      reportPanel, toggle, m_reportView.data(), plan.foldedHeight, plan.expandedHeight};

  // Between the list and the report, hidden until Ctrl+F asks for it: only while it shows does
  // the list give up its height.
  m_findBar = new FindBar(listHolder);
  m_findBar->setObjectName(QStringLiteral("find_bar"));
  m_findBar->setGeometry(0, 0, 576, FindBar::kHeight);
  m_findBar->hide();
  // Docked after the report and before the file list, which puts it directly above the report.
  docker->Dock(m_findBar, Align::kBottom);

  m_fileListView = new FileListView(listHolder);
  m_fileListView->setObjectName(QStringLiteral("CheckListBox1"));
  m_fileListView->setAccessibleName(listTitleLabel->text());
  // With the find bar hidden, the list runs from the title's end at 21 to the report's top at 328,
  // which is 307 pixels.
  m_fileListView->setGeometry(0, 21, 576, 307);
  m_fileListView->setFont(CalibriFont(12, true));
  SetListColours(m_fileListView, QColor(kWindowColour), windowText);
  m_fileListView->setItemDelegate(new ListRowDelegate(13, windowText, true, m_fileListView));
  m_fileListView->SetFileListModel(m_fileListModel.get());
  docker->Dock(m_fileListView, Align::kClient);
}

// Left alone, Qt would follow the order of creation, with the password field second and the report
// ahead of the file list. Here cryptography comes before the password field, although it sits
// below it on screen, and the file list before the report. Each call places its second control
// after its first, so the calls form a chain: a new control has to be linked in on both sides, and
// the calls must stay in this order.
void MainWindow::SetTabOrder() {
  setTabOrder(m_usePassword, m_useCryptography);
  setTabOrder(m_useCryptography, m_password);
  setTabOrder(m_password, m_useAutosave);
  setTabOrder(m_useAutosave, m_fileListView);
  setTabOrder(m_fileListView, m_reportView);
}

}  // namespace tessor::ui
