// Where every named control of the window sits at start, after folding and after a resize, and
// which controls take the keyboard focus.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStyleOptionButton>
#include <QTest>

#include "tests/ui/RecordingErrorBox.h"
#include "tests/ui/ScriptedFileDialogs.h"
#include "ui/MainWindow.h"
#include "ui/widgets/CommandLabel.h"
#include "ui/widgets/PasswordBox.h"
#include "ui/widgets/PictureControl.h"
#include "ui/widgets/ProgressGauge.h"

using tessor::ui::CommandLabel;
using tessor::ui::MainWindow;
using tessor::ui::PasswordBox;
using tessor::ui::PictureControl;
using tessor::ui::ProgressGauge;

namespace {

// A shown main window for one test run. Each test function below builds its own, so folding,
// resizing or typing in one data row cannot reach the next. The dialogs and the error box stand
// before form because form is given their addresses: members are destroyed in reverse order, so
// the window goes first while both still exist.
struct Window {
  tessor::ui::test::ScriptedFileDialogs dialogs;
  tessor::ui::test::RecordingErrorBox errorBox;
  // The start password "secret" is what initialState reads back from use_maskpasw: six characters,
  // shown as "oooooo".
  MainWindow form{{&dialogs, &errorBox, tessor::ProgramPolicy(std::string()),
                   tessor::RandomGenerator::ClockSeed, "secret"}};

  Window() {
    form.show();
    // Waits until the window system has exposed the window, so that positions, focus and grabbed
    // pixels are not read halfway through showing it.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
  }

  // The search goes through the whole tree below the form, so a name is enough whatever panel the
  // control sits in. An unknown name gives null.
  QWidget* Control(const QString& name) { return form.findChild<QWidget*>(name); }
  // The rectangle is relative to the control's parent, not to the window. A missing control gives
  // an empty QRect, which matches none of the expected rectangles, so the comparison fails instead
  // of a null pointer being followed.
  QRect Geometry(const QString& name) {
    QWidget* control = Control(name);
    return control != nullptr ? control->geometry() : QRect();
  }
};

// The control's name doubles as the row's tag, so a failure tells which control moved. A null
// parent turns into an empty string, which geometryAtStart takes as "do not check the parent".
void AddGeometryRow(const char* name, const char* parent, QRect geometry) {
  QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << geometry;
}

// Controls sized by the layout itself (labels sized to their captions are checked apart).
void AddStartRows() {
  // Rectangles are x, y, width, height within the parent. The five panels tile the form without
  // gaps: 4 + 185 + 11 + 584 = 784 across, and 30 + 497 = 527 down. A change to one of them must
  // be made up by a neighbour.
  AddGeometryRow("Panel5", "Form1", {0, 0, 784, 30});
  AddGeometryRow("Panel9", "Form1", {0, 30, 4, 497});
  AddGeometryRow("Panel2", "Form1", {4, 30, 185, 497});
  AddGeometryRow("Panel6", "Form1", {189, 30, 11, 497});
  AddGeometryRow("Panel3", "Form1", {200, 30, 584, 497});
  AddGeometryRow("Tessor1", "Panel5", {0, 0, 784, 25});
  AddGeometryRow("lb_pak", "Panel5", {8, 5, 60, 16});
  AddGeometryRow("Tessor2", "Panel6", {0, 0, 11, 497});
  // The sidebar is a stack: 182 + 99 + 52 = 333 is where Image7 begins, and its 152 pixels reach
  // 485, where the 12 pixels of Image8 end the panel at 497.
  AddGeometryRow("pan_pakopt", "Panel2", {0, 0, 185, 182});
  AddGeometryRow("pan_pakmore", "Panel2", {0, 182, 185, 99});
  AddGeometryRow("pan_pakrun", "Panel2", {0, 281, 185, 52});
  AddGeometryRow("Image8", "Panel2", {0, 485, 185, 12});
  AddGeometryRow("Image7", "Panel2", {0, 333, 185, 152});
  // The three headers share one rectangle, each at the top of its own parent, so no parent is
  // named. Their height of 21 is also what foldToggles expects to remain of a folded sidebar
  // section.
  for (const char* header : {"Panel1", "Panel13", "Panel15"}) {
    AddGeometryRow(header, nullptr, {0, 0, 185, 21});
  }
  for (const char* picture : {"Image5", "Image1", "Image2"}) {
    AddGeometryRow(picture, nullptr, {0, 0, 185, 21});
  }
  for (const char* icon : {"Tessor5", "Tessor8", "Tessor10"}) {
    AddGeometryRow(icon, nullptr, {10, 3, 11, 11});
  }
  // The toggles end at 168 + 11 = 179, six pixels short of the header's right edge. foldToggles
  // clicks these same controls.
  for (const char* toggle : {"Tessor11", "Tessor12", "Tessor13"}) {
    AddGeometryRow(toggle, nullptr, {168, 3, 11, 11});
  }
  // Each body starts under its 21-pixel header and fills the rest of the section: 21 + 161 = 182,
  // 21 + 78 = 99 and 21 + 31 = 52. These are the widgets that folding hides.
  AddGeometryRow("Tessor4", "pan_pakopt", {0, 21, 185, 161});
  AddGeometryRow("Tessor7", "pan_pakmore", {0, 21, 185, 78});
  AddGeometryRow("Tessor9", "pan_pakrun", {0, 21, 185, 31});
  const char* commands[] = {"pak_project", "pak_save",   "pak_delprj",   "pak_add",
                            "pak_delete",  "pak_select", "pak_unselect", "pak_create"};
  // The commands follow each other every 19 pixels, 17 high with a gap of 2, so the order of the
  // array is the order on screen. The eighth, pak_create, lands at 24 + 7 * 19 = 157, the value
  // allSidebarSectionsFolded expects too.
  int top = 24;
  for (const char* command : commands) {
    AddGeometryRow(command, "pan_pakopt", {8, top, 169, 17});
    top += 19;
  }
  // The check boxes are bare squares ending at x = 25; their captions are separate labels that
  // begin at 26 and are checked in labelsSizedToCaption.
  AddGeometryRow("use_passw", "pan_pakmore", {8, 24, 17, 17});
  AddGeometryRow("use_maskpasw", "pan_pakmore", {8, 43, 169, 17});
  AddGeometryRow("use_crypt", "pan_pakmore", {8, 61, 17, 17});
  AddGeometryRow("use_autosave", "pan_pakmore", {8, 77, 17, 17});
  AddGeometryRow("pak_bar", "pan_pakrun", {8, 24, 169, 17});
  AddGeometryRow("Panel8", "Panel3", {576, 0, 8, 497});
  // Panel11 and the 8 pixels of Panel8 fill the 584 of Panel3. Inside Panel11 the heights add up
  // from the top: 21 for Panel4, 307 for the file list, 157 for pan_pakerr and 12 for Panel7 make
  // 497.
  AddGeometryRow("Panel11", "Panel3", {0, 0, 576, 497});
  AddGeometryRow("Panel4", "Panel11", {0, 0, 576, 21});
  AddGeometryRow("Panel7", "Panel11", {0, 485, 576, 12});
  AddGeometryRow("pan_pakerr", "Panel11", {0, 328, 576, 157});
  AddGeometryRow("CheckListBox1", "Panel11", {0, 21, 576, 307});
  AddGeometryRow("Tessor3", "Panel4", {0, 14, 576, 7});
  AddGeometryRow("Tessor6", "Panel4", {2, 2, 11, 11});
  // The 28 pixels of this header are what stays of pan_pakerr when it is folded; error_list takes
  // the other 129 of its 157.
  AddGeometryRow("Panel12", "pan_pakerr", {0, 0, 576, 28});
  AddGeometryRow("error_list", "pan_pakerr", {0, 28, 576, 129});
  AddGeometryRow("Tessor16", "Panel12", {0, 0, 576, 7});
  AddGeometryRow("Tessor14", "Panel12", {0, 21, 576, 7});
  AddGeometryRow("Tessor17", "Panel12", {560, 7, 16, 14});
  AddGeometryRow("Tessor15", "Panel12", {2, 9, 11, 11});
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without the ending, which then runs once per row; the column names and types must
// match its QFETCH lines.
class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void windowItself() {
    Window window;
    // The two spaces after the dash are part of the expected title.
    QCOMPARE(window.form.windowTitle(), QStringLiteral("Tessor Engine -  Pak Editor"));
    QCOMPARE(window.form.size(), QSize(784, 527));
    // value(0) gives an invalid size when the icon holds no picture, so a missing icon fails the
    // comparison rather than reading past an empty list.
    QCOMPARE(window.form.windowIcon().availableSizes().value(0), QSize(16, 16));
    QCOMPARE(window.form.palette().color(QPalette::Window), QColor(0xFD, 0xFD, 0xFD));
  }

  void geometryAtStart_data() {
    // The columns must be declared before the rows, in the order in which AddGeometryRow streams
    // its values.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    AddStartRows();
  }

  void geometryAtStart() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    Window window;
    QWidget* control = window.Control(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    // An empty parent marks the rows for headers, pictures, icons and toggles, whose rectangles
    // repeat in several sections.
    if (!parent.isEmpty()) {
      QCOMPARE(control->parentWidget()->objectName(), parent);
    }
    QCOMPARE(control->geometry(), geometry);
    // isVisible also needs every ancestor to be shown, so a control inside a hidden panel fails
    // here even though its geometry is right.
    QVERIFY(control->isVisible());
  }

  // Labels take the width of their caption in Carlito, which differs from the layout's widths
  // by a pixel or two; their corner and height are the layout's.
  void labelsSizedToCaption_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<int>("layoutWidth");
    QTest::newRow("Label1") << "Label1"
                            << "Options packages" << QPoint(24, 2) << 78;
    QTest::newRow("Label3") << "Label3"
                            << "More options" << QPoint(24, 2) << 62;
    QTest::newRow("Label10") << "Label10"
                             << "Progress." << QPoint(24, 2) << 42;
    QTest::newRow("Label5") << "Label5"
                            << "use password." << QPoint(26, 25) << 64;
    QTest::newRow("Label6") << "Label6"
                            << "use cryptography." << QPoint(26, 62) << 81;
    QTest::newRow("Label8") << "Label8"
                            << "use autosave." << QPoint(26, 78) << 62;
    QTest::newRow("Label2") << "Label2"
                            << "List of files to add to the package." << QPoint(17, 1) << 151;
    QTest::newRow("Label7") << "Label7"
                            << "List of errors and warnings." << QPoint(17, 8) << 122;
  }

  void labelsSizedToCaption() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QPoint, corner);
    QFETCH(int, layoutWidth);
    Window window;
    auto* label = window.form.findChild<QLabel*>(name);
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->pos(), corner);
    QCOMPARE(label->height(), 13);
    // The width has to hold the whole caption and still be within 3 pixels of the layout's:
    // Label1, laid out at 78, may measure 75 to 81. The first check catches cut text, the second a
    // wrong font or size.
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(caption));
    QVERIFY2(qAbs(label->width() - layoutWidth) <= 3, qPrintable(QString::number(label->width())));
    // family() returns the family that was asked for, not the one the font system put in its
    // place, so this reads Calibri even where Carlito draws the text.
    QCOMPARE(label->font().family(), QStringLiteral("Calibri"));
    QCOMPARE(label->font().pixelSize(), 11);
    QVERIFY(label->font().bold());
  }

  void commandCaptionsAndFonts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("fontHeight");
    // The leading space belongs to each caption and is compared with it. The three project
    // commands use an 11-pixel font, the five list commands 12.
    QTest::newRow("pak_project") << "pak_project"
                                 << " load project" << 11;
    QTest::newRow("pak_save") << "pak_save"
                              << " save project" << 11;
    QTest::newRow("pak_delprj") << "pak_delprj"
                                << " clear all" << 11;
    QTest::newRow("pak_add") << "pak_add"
                             << " add file" << 12;
    QTest::newRow("pak_delete") << "pak_delete"
                                << " delete file" << 12;
    QTest::newRow("pak_select") << "pak_select"
                                << " select all" << 12;
    QTest::newRow("pak_unselect") << "pak_unselect"
                                  << " unselect all" << 12;
    QTest::newRow("pak_create") << "pak_create"
                                << " create pak" << 12;
  }

  void commandCaptionsAndFonts() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, fontHeight);
    Window window;
    auto* command = window.form.findChild<CommandLabel*>(name);
    QVERIFY(command != nullptr);
    QCOMPARE(command->Caption(), caption);
    QCOMPARE(command->font().pixelSize(), fontHeight);
    QVERIFY(command->font().bold());
    QCOMPARE(command->Color(), QColor(0xEE, 0xEE, 0xEE));
    // The command label must lie in front of the section background to be clickable.
    QCOMPARE(command->parentWidget()->childAt(command->geometry().center()), command);
  }

  void initialState() {
    Window window;
    for (const char* name : {"use_passw", "use_crypt", "use_autosave"}) {
      auto* box = window.form.findChild<QCheckBox*>(QString::fromLatin1(name));
      QVERIFY(box != nullptr);
      QVERIFY(!box->isChecked());
      // The text must be empty because a separate label beside each box shows its caption; text
      // here would appear twice.
      QVERIFY(box->text().isEmpty());
    }
    auto* password = window.form.findChild<PasswordBox*>(QStringLiteral("use_maskpasw"));
    // Password() returns the real text and displayText() the masked one, so both are checked to
    // show that masking leaves the stored password alone.
    QCOMPARE(password->Password(), QStringLiteral("secret"));
    QCOMPARE(password->displayText(), QStringLiteral("oooooo"));
    QCOMPARE(password->MaxCharacters(), 32);
    auto* gauge = window.form.findChild<ProgressGauge*>(QStringLiteral("pak_bar"));
    QCOMPARE(gauge->MinValue(), 0);
    QCOMPARE(gauge->MaxValue(), 100);
    QCOMPARE(gauge->Progress(), 0);
  }

  // The box shows "o" for every character and takes no more than 32 of them.
  void passwordBoxMasksAndLimits() {
    Window window;
    auto* password = window.form.findChild<PasswordBox*>(QStringLiteral("use_maskpasw"));
    // Clears the start password first: with the six characters of "secret" still there, only 26 of
    // the typed ones would fit under the limit of 32.
    password->SetPassword(QString());
    password->setFocus();
    // Types 40 characters, eight beyond the limit. The surplus has to be dropped while the first
    // 32 stay.
    QTest::keyClicks(password, QString(40, QLatin1Char('x')));
    QCOMPARE(password->Password(), QString(32, QLatin1Char('x')));
    QCOMPARE(password->displayText(), QString(32, QLatin1Char('o')));
  }

  void foldToggles_data() {
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("section");
    // The flag column names the section's body, whose visibility tells whether the section is
    // open. The follower is the control that gains from the fold, by moving up or by growing.
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("folded");
    QTest::addColumn<int>("expanded");
    QTest::addColumn<QString>("follower");
    QTest::addColumn<QRect>("followerFolded");
    QTest::addColumn<QRect>("followerExpanded");
    // Folding takes 182 - 21 = 161 pixels away, so pan_pakmore moves from 182 up to 21 and keeps
    // its height of 99.
    QTest::newRow("Tessor11") << "Tessor11"
                              << "pan_pakopt"
                              << "Tessor4" << 21 << 182 << "pan_pakmore" << QRect(0, 21, 185, 99)
                              << QRect(0, 182, 185, 99);
    QTest::newRow("Tessor12") << "Tessor12"
                              << "pan_pakmore"
                              << "Tessor7" << 21 << 99 << "pan_pakrun" << QRect(0, 203, 185, 52)
                              << QRect(0, 281, 185, 52);
    // The last section is followed by the filler, which moves and grows: 52 - 21 = 31 pixels freed
    // put Image7 at 302 with a height of 183, its foot still at 485.
    QTest::newRow("Tessor13") << "Tessor13"
                              << "pan_pakrun"
                              << "Tessor9" << 21 << 52 << "Image7" << QRect(0, 302, 185, 183)
                              << QRect(0, 333, 185, 152);
    // This section is docked to the bottom, so the room goes to the list above it: 157 - 28 = 129
    // pixels raise CheckListBox1 from 307 to 436 while its top stays at 21.
    QTest::newRow("Tessor17") << "Tessor17"
                              << "pan_pakerr"
                              << "error_list" << 28 << 157 << "CheckListBox1"
                              << QRect(0, 21, 576, 436) << QRect(0, 21, 576, 307);
  }

  void foldToggles() {
    QFETCH(QString, toggle);
    QFETCH(QString, section);
    QFETCH(QString, flag);
    QFETCH(int, folded);
    QFETCH(int, expanded);
    QFETCH(QString, follower);
    QFETCH(QRect, followerFolded);
    QFETCH(QRect, followerExpanded);
    Window window;
    QWidget* sectionPanel = window.Control(section);
    const QRect before = sectionPanel->geometry();

    // With no position given, the click lands in the middle of the toggle. The sizes are read
    // right after it without running the event loop, so the fold has to lay out the panels before
    // the click returns.
    QTest::mouseClick(window.Control(toggle), Qt::LeftButton);
    QCOMPARE(sectionPanel->height(), folded);
    QVERIFY(!window.Control(flag)->isVisible());
    QCOMPARE(window.Geometry(follower), followerFolded);
    // The section keeps its top (a bottom-docked one moves down to keep its foot).
    if (section == QLatin1String("pan_pakerr")) {
      // bottom() is the last row inside the rectangle, y + height - 1. It is 484 both ways: 328 +
      // 157 - 1 open and 457 + 28 - 1 folded.
      QCOMPARE(sectionPanel->geometry().bottom(), before.bottom());
    } else {
      QCOMPARE(sectionPanel->y(), before.y());
    }

    // The same toggle opens the section again, and everything has to return to the exact start
    // rectangles, not merely to the right height.
    QTest::mouseClick(window.Control(toggle), Qt::LeftButton);
    QCOMPARE(sectionPanel->geometry(), before);
    QCOMPARE(sectionPanel->height(), expanded);
    QVERIFY(window.Control(flag)->isVisible());
    QCOMPARE(window.Geometry(follower), followerExpanded);
  }

  // Folding every sidebar section stacks the headers and gives the rest to the filler.
  void allSidebarSectionsFolded() {
    Window window;
    for (const char* toggle : {"Tessor11", "Tessor12", "Tessor13"}) {
      QTest::mouseClick(window.Control(QString::fromLatin1(toggle)), Qt::LeftButton);
    }
    QCOMPARE(window.Geometry(QStringLiteral("pan_pakopt")), QRect(0, 0, 185, 21));
    QCOMPARE(window.Geometry(QStringLiteral("pan_pakmore")), QRect(0, 21, 185, 21));
    QCOMPARE(window.Geometry(QStringLiteral("pan_pakrun")), QRect(0, 42, 185, 21));
    // Three headers of 21 take 63 pixels, and the filler gets the rest down to 485, where Image8
    // begins: 485 - 63 = 422.
    QCOMPARE(window.Geometry(QStringLiteral("Image7")), QRect(0, 63, 185, 422));
    // The folded sections' controls stay where they were, clipped by their panel.
    QCOMPARE(window.Geometry(QStringLiteral("pak_create")), QRect(8, 157, 169, 17));
    // isVisible reports whether a widget was hidden, not whether it can be seen, so it stays true
    // here although y = 157 lies far below the 21 pixels left of the panel.
    QVERIFY(window.Control(QStringLiteral("pak_create"))->isVisible());
  }

  void resizeKeepsFixedSizes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // The expected values are the start layout grown by 1000 - 784 = 216 across and 700 - 527 =
    // 173 down. Docked panels keep their thickness and the fillers take the growth: Image7 goes
    // from 152 to 325 high, the file list from 307 to 480.
    QTest::newRow("Panel5") << "Panel5" << QRect(0, 0, 1000, 30);
    QTest::newRow("Tessor1") << "Tessor1" << QRect(0, 0, 1000, 25);
    QTest::newRow("Panel9") << "Panel9" << QRect(0, 30, 4, 670);
    QTest::newRow("Panel2") << "Panel2" << QRect(4, 30, 185, 670);
    QTest::newRow("Panel6") << "Panel6" << QRect(189, 30, 11, 670);
    QTest::newRow("Panel3") << "Panel3" << QRect(200, 30, 800, 670);
    QTest::newRow("Image7") << "Image7" << QRect(0, 333, 185, 325);
    QTest::newRow("Image8") << "Image8" << QRect(0, 658, 185, 12);
    QTest::newRow("Panel8") << "Panel8" << QRect(792, 0, 8, 670);
    QTest::newRow("Panel11") << "Panel11" << QRect(0, 0, 792, 670);
    QTest::newRow("Panel7") << "Panel7" << QRect(0, 658, 792, 12);
    QTest::newRow("pan_pakerr") << "pan_pakerr" << QRect(0, 501, 792, 157);
    QTest::newRow("CheckListBox1") << "CheckListBox1" << QRect(0, 21, 792, 480);
    // Stays at the right edge of its header: 776 + 16 = 792, as 560 + 16 = 576 was at the start.
    QTest::newRow("Tessor17") << "Tessor17" << QRect(776, 7, 16, 14);
    QTest::newRow("lb_pak") << "lb_pak" << QRect(8, 5, 60, 16);
  }

  void resizeKeepsFixedSizes() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    Window window;
    window.form.resize(1000, 700);
    QCOMPARE(window.Geometry(name), geometry);
    // Going back to the first size must give the first layout again, so no rounding or offset may
    // pile up from one resize to the next.
    window.form.resize(784, 527);
    QCOMPARE(window.Geometry(QStringLiteral("CheckListBox1")), QRect(0, 21, 576, 307));
  }

  // Rows keep their fixed heights whatever the font, and the lists keep the layout's fonts.
  void listRows_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<bool>("bold");
    QTest::newRow("CheckListBox1") << "CheckListBox1" << 13 << 12 << true;
    QTest::newRow("error_list") << "error_list" << 16 << 11 << false;
  }

  void listRows() {
    QFETCH(QString, list);
    QFETCH(int, rowHeight);
    QFETCH(int, fontHeight);
    QFETCH(bool, bold);
    Window window;
    // Both lists get three lines in either data row, so the same checks serve whichever list the
    // row names.
    window.form.Files().AddPaths({"a", "b", "c"});
    for (const char* line : {"a", "b", "c"}) {
      window.form.Report().AppendLine(line);
    }
    auto* view = window.form.findChild<QListView*>(list);
    QVERIFY(view != nullptr);
    QCOMPARE(view->model()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
      // Rows must follow each other without spacing: the error list's tops are 0, 16 and 32, the
      // file list's 0, 13 and 26.
      QCOMPARE(view->visualRect(view->model()->index(row, 0)).top(), row * rowHeight);
      QCOMPARE(view->visualRect(view->model()->index(row, 0)).height(), rowHeight);
    }
    QCOMPARE(view->font().pixelSize(), fontHeight);
    QCOMPARE(view->font().bold(), bold);
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view->frameShape(), QFrame::NoFrame);
  }

  void tabOrder() {
    Window window;
    // Not the order from top to bottom: use_crypt comes before use_maskpasw although the password
    // box sits higher, at 43 against 61.
    const QStringList order = {QStringLiteral("use_passw"),     QStringLiteral("use_crypt"),
                               QStringLiteral("use_maskpasw"),  QStringLiteral("use_autosave"),
                               QStringLiteral("CheckListBox1"), QStringLiteral("error_list")};
    window.form.activateWindow();
    window.Control(order.first())->setFocus();
    // Activation comes from the window system some time after it is asked for, and a control has
    // the focus only in the active window, so this retries instead of checking once.
    QTRY_COMPARE(QApplication::focusWidget(), window.Control(order.first()));
    // Eleven Tabs go nearly twice round the six controls, i % 6 giving the expected one: at i = 6
    // the focus is back on use_passw. The second round shows that the ring closes and that neither
    // list keeps the Tab key for itself.
    for (qsizetype i = 1; i < order.size() * 2; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), order[i % order.size()]);
    }
  }

  // An option reached with Tab shows a focus rectangle around itself, and is drawn as before
  // once the focus moves on.
  void optionsShowTheKeyboardFocus_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("before");
    // The second value is the control just before the option in the tab order, so that one Tab
    // leads to it. For use_passw, the first, that is error_list, the last.
    QTest::newRow("use_passw") << "use_passw"
                               << "error_list";
    QTest::newRow("use_crypt") << "use_crypt"
                               << "use_passw";
    QTest::newRow("use_autosave") << "use_autosave"
                                  << "use_maskpasw";
  }

  void optionsShowTheKeyboardFocus() {
    QFETCH(QString, option);
    QFETCH(QString, before);
    Window window;
    window.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    QWidget* box = window.Control(option);
    window.Control(before)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), window.Control(before));
    // The resting picture is taken with the window active and the focus next door, so the focus is
    // the one thing that differs in the next picture.
    const QImage resting = box->grab().toImage();
    // The focus arrives by a Tab key press rather than by setFocus, as it would for someone using
    // the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box);
    const QImage focused = box->grab().toImage();
    // A rectangle around the box: pixels outside the style's box change, not only the box.
    QStyleOptionButton button;
    // Copies the box's size and state into the option, from which the style works out where it
    // draws the check square.
    button.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &button, box);
    bool outsideChanged = false;
    for (int y = 0; y < box->height(); ++y) {
      for (int x = 0; x < box->width(); ++x) {
        // Pixels within the check square are skipped, since a style may change those on focus by
        // itself. One differing pixel outside it is enough.
        if (!indicator.contains(x, y) && focused.pixel(x, y) != resting.pixel(x, y)) {
          outsideChanged = true;
        }
      }
    }
    QVERIFY(outsideChanged);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Compares the whole picture, check square included, so no trace of the rectangle may remain.
    QCOMPARE(box->grab().toImage(), resting);
  }

  // Commands, pictures, panels and labels never take the focus from the options and lists.
  void onlyOptionsAndListsTakeFocus() {
    Window window;
    const QStringList focusable = {QStringLiteral("use_passw"),     QStringLiteral("use_crypt"),
                                   QStringLiteral("use_maskpasw"),  QStringLiteral("use_autosave"),
                                   QStringLiteral("CheckListBox1"), QStringLiteral("error_list")};
    for (QWidget* widget : window.form.findChildren<QWidget*>()) {
      // Leaves out separate windows, unnamed helpers and the direct children of scroll areas. The
      // last need a test of their own because Qt names some of them itself, such as a list's
      // viewport, so the check for an empty name lets them through.
      if (widget->isWindow() || widget->objectName().isEmpty() ||
          widget->parentWidget()->inherits("QAbstractScrollArea") ||
          widget->inherits("QFileDialog")) {
        continue;
      }
      // Any policy but NoFocus counts, so a command that took the focus by mouse click alone would
      // fail as well. The comparison works both ways: an option or list that lost its focus policy
      // fails too.
      const bool takesFocus = widget->focusPolicy() != Qt::NoFocus;
      QCOMPARE(takesFocus, focusable.contains(widget->objectName()));
    }
  }
};

QTEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
