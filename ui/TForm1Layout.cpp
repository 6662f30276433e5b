// How the window is put together: every control with its place, size, colour and font, docked
// in the order the layout gives.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "ui/ApplicationIcon.h"
#include "ui/BuildReportModel.h"
#include "ui/ControlFactory.h"
#include "ui/Docker.h"
#include "ui/FileListView.h"
#include "ui/TForm1.h"
#include "ui/widgets/CommandLabel.h"
#include "ui/widgets/ListRowDelegate.h"
#include "ui/widgets/OptionCheckBox.h"
#include "ui/widgets/PasswordBox.h"
#include "ui/widgets/PictureControl.h"
#include "ui/widgets/ProgressGauge.h"

namespace tessor::ui {
namespace {

using Align = Docker::Align;

// The window's columns add up from this: 4 for the left edge, 185 here and 11 for the separator
// put the list area at x = 200. A new width means moving those numbers too.
constexpr int kSidebarWidth = 185;
// The fold handlers in TForm1.cpp repeat this value as the folded height, so both must change
// together.
constexpr int kHeaderHeight = 21;

// Makes the box without a caption; BuildOptions places a separate label beside it, at x = 26 for a
// box that spans 8 to 25. The parent owns the box.
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QRect& geometry) {
  auto* box = new OptionCheckBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(geometry);
  box->setFocusPolicy(Qt::StrongFocus);
  return box;
}

void SetListColours(QListView* list, const QColor& background, const QColor& text) {
  // Starts from the list's own palette so that the roles not set here keep their colours.
  QPalette palette = list->palette();
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::Text, text);
  list->setPalette(palette);
  list->setFrameShape(QFrame::NoFrame);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Lets the view measure one row and use its size for all, so the delegate must give every row
  // the same height.
  list->setUniformItemSizes(true);
  list->setFocusPolicy(Qt::StrongFocus);
  // Text wider than the list cannot be scrolled to.
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace

// Docks the outer panels first and fills them afterwards. Each docked panel takes its edge from
// the space left over, so the order decides the result, and the panel aligned to kClient comes
// last to take the remainder. The command wiring and the tab order need all controls in place,
// hence their position at the end.
void TForm1::BuildLayout(const std::string& defaultPassword) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tessor Engine -  Pak Editor"));
  setWindowIcon(ApplicationIcon());
  // The geometries below are worked out for this size: 4 + 185 + 11 + 584 = 784 across and 30 +
  // 497 = 527 down.
  resize(784, 527);
  setFont(DefaultWindowFont());
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(kWindowColour));
  setPalette(palette);
  setAutoFillBackground(true);

  auto* docker = new Docker(this);
  BuildBanner();
  // BuildBanner returns nothing, so its panel is fetched by object name; it must have run already,
  // and the name must match.
  docker->Dock(findChild<QWidget*>(QStringLiteral("Panel5")), Align::kTop);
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

  BuildSidebar(defaultPassword);
  BuildListArea(listArea);
  WireCommands();
  SetTabOrder();
}

void TForm1::BuildBanner() {
  QWidget* banner = MakePanel(this, "Panel5", {0, 0, 784, 30}, kWindowColour);
  auto* docker = new Docker(banner);
  // The height of 25 is only a start value, replaced just below by that of the loaded picture.
  PictureControl* picture = MakePicture(banner, "Tessor1", {0, 0, 784, 25}, "banner.png");
  // Its height follows the picture; docking gives it the width.
  picture->resize(picture->width(), picture->Picture().height());
  docker->Dock(picture, Align::kTop);
  lb_pak = MakeLabel(banner, "lb_pak", QStringLiteral("Packages"), {8, 5, 60, 16},
                     CalibriFont(12, false), QColor(Qt::white));
  // A fixed size: its black background is a box, not a tight fit around the caption.
  lb_pak->setGeometry(8, 5, 60, 16);
  lb_pak->setAlignment(Qt::AlignCenter);
  QPalette palette = lb_pak->palette();
  // Stays unseen until lb_pakMouseEnter turns on the background fill.
  palette.setColor(QPalette::Window, QColor(Qt::black));
  lb_pak->setPalette(palette);
  // Keeps the label above the banner picture, which covers the same area.
  lb_pak->raise();
  // Sends the label's events through TForm1::eventFilter, which drives the hover effect.
  lb_pak->installEventFilter(this);
}

QWidget* TForm1::BuildSection(QWidget* sidebar, const char* panelName, int height,
                              const char* header, const char* headerPicture, const char* title,
                              const QString& caption, int titleWidth, const char* icon,
                              const char* iconFile, const char* toggle, const char* body) {
  // A section is a header strip with a body picture below it. The caller adds its controls to the
  // returned panel and docks it in the sidebar. Controls created later are stacked above the body
  // picture, so they show on top of it.
  QWidget* section = MakePanel(sidebar, panelName, {0, 0, kSidebarWidth, height}, kSectionColour);
  auto* docker = new Docker(section);

  QWidget* headerPanel =
      MakePanel(section, header, {0, 0, kSidebarWidth, kHeaderHeight}, kHeaderColour);
  (new Docker(headerPanel))
      ->Dock(MakePicture(headerPanel, headerPicture, {0, 0, kSidebarWidth, kHeaderHeight},
                         "section_header.png"),
             Align::kClient);
  // Created after the header picture, like the two small pictures below, so all three are drawn
  // over it.
  MakeLabel(headerPanel, title, caption, {24, 2, titleWidth, 13}, CalibriFont(11, true),
            palette().color(QPalette::WindowText));
  MakePicture(headerPanel, icon, {10, 3, 11, 11}, iconFile);
  // Given the object name passed as toggle, by which BuildSidebar finds it again to make it
  // clickable. It ends at x = 179, six pixels short of the right edge.
  MakePicture(headerPanel, toggle, {168, 3, 11, 11}, "fold_toggle.png");
  // The header takes the top first and the body gets the rest: with a height of 182, the body
  // starts at 21 and is 161 tall.
  docker->Dock(headerPanel, Align::kTop);

  docker->Dock(MakePicture(section, body, {0, kHeaderHeight, kSidebarWidth, height - kHeaderHeight},
                           "section_body.png"),
               Align::kClient);
  return section;
}

void TForm1::BuildSidebar(const std::string& defaultPassword) {
  // BuildLayout must have made this panel before calling here.
  QWidget* sidebar = findChild<QWidget*>(QStringLiteral("Panel2"));
  auto* docker = new Docker(sidebar);

  // The heights 182, 99 and 52 come back in the fold handlers as the expanded heights and must
  // agree with them. Together they make 333, which is where the filler picture starts.
  pan_pakopt = BuildSection(sidebar, "pan_pakopt", 182, "Panel1", "Image5", "Label1",
                            QStringLiteral("Options packages"), 78, "Tessor5", "options_icon.png",
                            "Tessor11", "Tessor4");
  BuildCommands(pan_pakopt);
  docker->Dock(pan_pakopt, Align::kTop);

  pan_pakmore = BuildSection(sidebar, "pan_pakmore", 99, "Panel13", "Image1", "Label3",
                             QStringLiteral("More options"), 62, "Tessor8", "more_icon.png",
                             "Tessor12", "Tessor7");
  BuildOptions(pan_pakmore, defaultPassword);
  docker->Dock(pan_pakmore, Align::kTop);

  pan_pakrun = BuildSection(sidebar, "pan_pakrun", 52, "Panel15", "Image2", "Label10",
                            QStringLiteral("Progress."), 42, "Tessor10", "progress_icon.png",
                            "Tessor13", "Tessor9");
  // Made after the section's body picture, so the gauge lies above it.
  pak_bar = new ProgressGauge(pan_pakrun);
  pak_bar->setObjectName(QStringLiteral("pak_bar"));
  pak_bar->setGeometry(8, 24, 169, 17);
  docker->Dock(pan_pakrun, Align::kTop);

  docker->Dock(MakePicture(sidebar, "Image8", {0, 485, kSidebarWidth, 12}, "sidebar_foot.png"),
               Align::kBottom);
  // Takes whatever the sections and the foot leave, 152 pixels at first. When pan_pakopt folds it
  // grows by 161 to 313, so no gap opens in the sidebar.
  docker->Dock(MakePicture(sidebar, "Image7", {0, 333, kSidebarWidth, 152}, "sidebar_filler.png"),
               Align::kClient);

  // BuildSection returns only the panel, so the pictures are looked up by the names given to it. A
  // misspelt name compiles but leaves the pointer null. Tessor4, Tessor7 and Tessor9 are the
  // bodies that show whether a section is expanded; the other three are the toggles.
  Tessor4 = sidebar->findChild<PictureControl*>(QStringLiteral("Tessor4"));
  Tessor7 = sidebar->findChild<PictureControl*>(QStringLiteral("Tessor7"));
  Tessor9 = sidebar->findChild<PictureControl*>(QStringLiteral("Tessor9"));
  Tessor11 = sidebar->findChild<PictureControl*>(QStringLiteral("Tessor11"));
  Tessor12 = sidebar->findChild<PictureControl*>(QStringLiteral("Tessor12"));
  Tessor13 = sidebar->findChild<PictureControl*>(QStringLiteral("Tessor13"));
}

// The labels sit directly on the section, not on its body picture. Folding hides the picture and
// shrinks the section to 21, which cuts off the labels, as the first one starts at 24.
void TForm1::BuildCommands(QWidget* section) {
  struct Command {
    QPointer<CommandLabel>* control;
    const char* name;
    const char* caption;
    int top;
    int fontHeight;
  };
  // Rows are 19 pixels apart, from 24 to 157. The last ends at 174 and still fits the section's
  // 182, but a ninth would need a taller section and a new height in Tessor11Click.
  const Command commands[] = {
      {&pak_project, "pak_project", " load project", 24, 11},
      {&pak_save, "pak_save", " save project", 43, 11},
      {&pak_delprj, "pak_delprj", " clear all", 62, 11},
      {&pak_add, "pak_add", " add file", 81, 12},
      {&pak_delete, "pak_delete", " delete file", 100, 12},
      {&pak_select, "pak_select", " select all", 119, 12},
      {&pak_unselect, "pak_unselect", " unselect all", 138, 12},
      {&pak_create, "pak_create", " create pak", 157, 12},
  };
  for (const Command& command : commands) {
    auto* label = new CommandLabel(section);
    label->setObjectName(QString::fromLatin1(command.name));
    label->setGeometry(8, command.top, 169, 17);
    label->SetCaption(QString::fromLatin1(command.caption));
    label->setFont(CalibriFont(command.fontHeight, true));
    // The same colour that SetHover puts back when the mouse leaves.
    label->SetColor(QColor(kCommandRestColour));
    label->raise();
    *command.control = label;
  }
}

void TForm1::BuildOptions(QWidget* section, const std::string& defaultPassword) {
  const QFont labelFont = CalibriFont(11, true);
  use_passw = MakeCheckBox(section, "use_passw", {8, 24, 17, 17});
  MakeLabel(section, "Label5", QStringLiteral("use password."), {26, 25, 64, 13}, labelFont,
            Qt::black);

  // Every character shows as "o" (code 111); the limit counts characters, as the command line
  // does.
  use_maskpasw = new PasswordBox(32, QLatin1Char('o'), section);
  use_maskpasw->setObjectName(QStringLiteral("use_maskpasw"));
  use_maskpasw->setGeometry(8, 43, 169, 17);
  use_maskpasw->setFont(CalibriFont(11, false));
  // Flat, one-pixel frame.
  use_maskpasw->setStyleSheet(QStringLiteral(
      "QLineEdit { border: 1px solid #7A7A7A; background: palette(base); padding: 0px; }"));
  // Fills in the password the window was given, so a build can use it without any typing.
  use_maskpasw->SetPassword(QString::fromStdString(defaultPassword));
  use_maskpasw->setFocusPolicy(Qt::StrongFocus);

  use_crypt = MakeCheckBox(section, "use_crypt", {8, 61, 17, 17});
  MakeLabel(section, "Label6", QStringLiteral("use cryptography."), {26, 62, 81, 13}, labelFont,
            Qt::black);
  use_autosave = MakeCheckBox(section, "use_autosave", {8, 77, 17, 17});
  MakeLabel(section, "Label8", QStringLiteral("use autosave."), {26, 78, 62, 13}, labelFont,
            Qt::black);
}

// Splits the area into a right margin of 8 and a holder of 576. In the holder the title (21), the
// bottom strip (12) and the report panel (157) are docked first, and the file list gets the
// remaining 307 of 497.
void TForm1::BuildListArea(QWidget* listArea) {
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
  MakeLabel(listTitle, "Label2", QStringLiteral("List of files to add to the package."),
            {17, 1, 151, 13}, CalibriFont(11, true), windowText);
  docker->Dock(listTitle, Align::kTop);
  // Docked before the report panel, so this strip keeps the bottom edge and the report sits above
  // it.
  docker->Dock(MakePanel(listHolder, "Panel7", {0, 485, 576, 12}, kWindowColour), Align::kBottom);

  pan_pakerr = MakePanel(listHolder, "pan_pakerr", {0, 328, 576, 157}, kReportPanelColour);
  auto* reportDocker = new Docker(pan_pakerr);
  QWidget* reportTitle = MakePanel(pan_pakerr, "Panel12", {0, 0, 576, 28}, kWindowColour);
  auto* titleDocker = new Docker(reportTitle);
  // The two rules take 7 pixels each from the 28 of the title, which leaves the toggle docked
  // after them the 14 rows in between.
  titleDocker->Dock(MakePicture(reportTitle, "Tessor16", {0, 0, 576, 7}, "rule.png"), Align::kTop);
  titleDocker->Dock(MakePicture(reportTitle, "Tessor14", {0, 21, 576, 7}, "rule.png"),
                    Align::kBottom);
  // Assigned directly, unlike the sidebar's toggles, because the picture is made here.
  Tessor17 = MakePicture(reportTitle, "Tessor17", {560, 7, 16, 14}, "report_toggle.png");
  titleDocker->Dock(Tessor17, Align::kRight);
  MakePicture(reportTitle, "Tessor15", {2, 9, 11, 11}, "report_icon.png");
  MakeLabel(reportTitle, "Label7", QStringLiteral("List of errors and warnings."), {17, 8, 122, 13},
            CalibriFont(11, true), windowText);
  reportDocker->Dock(reportTitle, Align::kTop);

  error_list = new QListView(pan_pakerr);
  error_list->setObjectName(QStringLiteral("error_list"));
  error_list->setGeometry(0, 28, 576, 129);
  error_list->setFont(CalibriFont(11, false));
  SetListColours(error_list, palette().color(QPalette::Base), QColor(kReportTextColour));
  // A view does not take ownership of its delegate, so the list is passed as the parent that
  // deletes it.
  error_list->setItemDelegate(
      new ListRowDelegate(16, QColor(kReportTextColour), false, error_list));
  // The window keeps ownership of the model; the view only refers to it.
  error_list->setModel(m_reportModel.get());
  reportDocker->Dock(error_list, Align::kClient);
  docker->Dock(pan_pakerr, Align::kBottom);

  CheckListBox1 = new FileListView(listHolder);
  CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
  CheckListBox1->setGeometry(0, 21, 576, 307);
  CheckListBox1->setFont(CalibriFont(12, true));
  SetListColours(CheckListBox1, QColor(kWindowColour), windowText);
  CheckListBox1->setItemDelegate(new ListRowDelegate(13, windowText, true, CheckListBox1));
  CheckListBox1->SetFileListModel(m_fileListModel.get());
  // Docked last to fill what is left. Folding the report from 157 to 28 gives the list 129 more
  // pixels, 436 in all.
  docker->Dock(CheckListBox1, Align::kClient);
}

void TForm1::SetTabOrder() {
  // Each call places its second control right after its first, so the calls form a chain and must
  // stay in this order. The password box follows use_crypt here, although it stands above it on
  // screen.
  setTabOrder(use_passw, use_crypt);
  setTabOrder(use_crypt, use_maskpasw);
  setTabOrder(use_maskpasw, use_autosave);
  setTabOrder(use_autosave, CheckListBox1);
  setTabOrder(CheckListBox1, error_list);
}

}  // namespace tessor::ui
