// What a screen reader learns of the window through Qt's accessibility API: a fitting role and a
// name for every control, the actions that run commands and fold sections, the gauge's value,
// the options' captions as their labels, and a password box that never gives its text away.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "tests/ui/WindowFixture.h"
#include "ui/widgets/FindBar.h"
#include "ui/widgets/FoldToggle.h"
#include "ui/widgets/PasswordBox.h"
#include "ui/widgets/ProgressGauge.h"

using tessor::ui::FoldToggle;
using tessor::ui::ProgressGauge;
using tessor::ui::test::WindowFixture;
using Paths = std::vector<std::string>;

namespace {

QAccessibleInterface* InterfaceOf(QObject* object) {
  return object != nullptr ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

QStringList ActionsOf(QAccessibleInterface* iface) {
  QAccessibleActionInterface* actions = iface->actionInterface();
  return actions != nullptr ? actions->actionNames() : QStringList();
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  // Role, name and the action of each control, read the way a screen reader reads them.
  void everyControl_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("action");
    const struct {
      const char* control;
      const char* caption;
    } commands[] = {
        {"pak_project", " load project"},  {"pak_save", " save project"},
        {"pak_delprj", " clear all"},      {"pak_add", " add file"},
        {"pak_delete", " delete file"},    {"pak_select", " select all"},
        {"pak_unselect", " unselect all"}, {"pak_create", " create pak"},
    };
    for (const auto& command : commands) {
      QTest::newRow(command.control)
          << command.control << int(QAccessible::Button) << command.caption
          << QAccessibleActionInterface::pressAction();
    }
    const struct {
      const char* toggle;
      const char* section;
    } toggles[] = {
        {"Tessor11", "Options packages"},
        {"Tessor12", "More options"},
        {"Tessor13", "Progress."},
        {"Tessor17", "List of errors and warnings."},
    };
    for (const auto& toggle : toggles) {
      QTest::newRow(toggle.toggle) << toggle.toggle << int(QAccessible::Button) << toggle.section
                                   << QAccessibleActionInterface::toggleAction();
    }
    QTest::newRow("pak_bar") << "pak_bar" << int(QAccessible::ProgressBar) << "Progress."
                             << QString();
    QTest::newRow("use_passw") << "use_passw" << int(QAccessible::CheckBox) << "use password."
                               << QAccessibleActionInterface::toggleAction();
    QTest::newRow("use_crypt") << "use_crypt" << int(QAccessible::CheckBox) << "use cryptography."
                               << QAccessibleActionInterface::toggleAction();
    QTest::newRow("use_autosave") << "use_autosave" << int(QAccessible::CheckBox) << "use autosave."
                                  << QAccessibleActionInterface::toggleAction();
    QTest::newRow("use_maskpasw") << "use_maskpasw" << int(QAccessible::EditableText) << "Password"
                                  << QAccessibleActionInterface::setFocusAction();
    QTest::newRow("CheckListBox1") << "CheckListBox1" << int(QAccessible::List)
                                   << "List of files to add to the package." << QString();
    QTest::newRow("error_list") << "error_list" << int(QAccessible::List)
                                << "List of errors and warnings." << QString();
    QTest::newRow("Form1") << "Form1" << int(QAccessible::Window) << "Tessor Engine -  Pak Editor"
                           << QString();
  }

  void everyControl() {
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, action);
    WindowFixture window;
    QObject* object = control == QLatin1String("Form1")
                          ? static_cast<QObject*>(&window.form)
                          : window.Find(control.toLatin1().constData());
    QAccessibleInterface* iface = InterfaceOf(object);
    QVERIFY(iface != nullptr);
    QVERIFY(iface->isValid());
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QVERIFY(!iface->state().invisible);
    if (!action.isEmpty()) {
      QVERIFY2(ActionsOf(iface).contains(action), qPrintable(ActionsOf(iface).join(u',')));
    }
  }

  // The find bar's box and buttons, once Ctrl+F shows them, are named for what they do; the
  // buttons press as a click does.
  void findBarControlsAreNamed() {
    WindowFixture window;
    window.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    QTest::keyClick(&window.form, Qt::Key_F, Qt::ControlModifier);
    auto* bar = window.Find<tessor::ui::FindBar>("find_bar");
    QVERIFY(bar->isVisible());
    const struct {
      QWidget* control;
      QAccessible::Role role;
      const char* name;
    } controls[] = {
        {bar->TextBox(), QAccessible::EditableText, "Find"},
        {bar->TickAllButton(), QAccessible::Button, "Tick all"},
        {bar->TickMissingButton(), QAccessible::Button, "Tick missing"},
    };
    for (const auto& control : controls) {
      QAccessibleInterface* iface = InterfaceOf(control.control);
      QVERIFY(iface != nullptr && iface->isValid());
      QCOMPARE(iface->role(), control.role);
      QCOMPARE(iface->text(QAccessible::Name), QString::fromLatin1(control.name));
      QVERIFY(iface->state().focusable);
      QVERIFY(!iface->state().invisible);
    }
    window.form.Files().AddPaths({window.Path("gone")});
    InterfaceOf(bar->TickMissingButton())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(window.form.Files().Marks(), std::vector<bool>{true});
  }

  // A command label is described by its tool tip and tells the key that runs it.
  void commandLabelsTellTheirKeys_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::newRow("load project") << "pak_project"
                                  << "Ctrl+O";
    QTest::newRow("clear all") << "pak_delprj"
                               << "Ctrl+N";
    QTest::newRow("add file") << "pak_add"
                              << "Ins";
    QTest::newRow("create pak") << "pak_create"
                                << "Ctrl+B";
  }

  void commandLabelsTellTheirKeys() {
    QFETCH(QString, control);
    QFETCH(QString, key);
    WindowFixture window;
    QWidget* label = window.Find(control.toLatin1().constData());
    QAccessibleInterface* iface = InterfaceOf(label);
    QCOMPARE(iface->text(QAccessible::Description), label->toolTip());
    QVERIFY(label->toolTip().endsWith(QStringLiteral("(%1)").arg(key)));
    QCOMPARE(
        iface->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
        QStringList{key});
  }

  // Pressing a command through its action runs the command as a click does, once.
  void pressRunsTheCommand() {
    WindowFixture window;
    window.dialogs.m_filesToAdd = {Paths{"a", "b"}, Paths{"c"}};
    InterfaceOf(window.Find("pak_add"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(window.form.Files().Paths(), (Paths{"a", "b"}));
    QCoreApplication::processEvents();
    QCOMPARE(window.dialogs.m_asked.size(), std::size_t{1});
  }

  // " create pak" pressed through its action builds a package: its dialog is answered, the
  // report gains its summary and the gauge reaches its end, all visible through the same API.
  void pressCreatesAPackage() {
    WindowFixture window;
    window.Write("one", "first file");
    window.Write("two", "second file");
    window.form.Files().AddPaths({window.Path("one"), window.Path("two")});
    window.dialogs.m_packages = {window.Path("out.tedf")};
    InterfaceOf(window.Find("pak_create"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!window.dialogs.m_asked.empty());
    window.FinishBuilds();
    QCOMPARE(window.ReportLines(), QStringList{QStringLiteral("#> errors: 0 | warnings: 0")});
    QVERIFY(window.Read(window.Path("out.tedf")).startsWith('\x50'));
    QAccessibleValueInterface* gauge = InterfaceOf(window.Find("pak_bar"))->valueInterface();
    QCOMPARE(gauge->maximumValue().toInt(), 1);
    QCOMPARE(gauge->currentValue().toInt(), 1);
  }

  // A toggle's action folds its section and unfolds it again, and its state follows. (Qt tells
  // of the change only while a reader listens, so the AT-SPI check hears it.)
  void toggleFoldsItsSection_data() {
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("folded");
    QTest::addColumn<int>("expanded");
    QTest::newRow("Options packages") << "Tessor11"
                                      << "pan_pakopt" << 21 << 182;
    QTest::newRow("More options") << "Tessor12"
                                  << "pan_pakmore" << 21 << 99;
    QTest::newRow("Progress.") << "Tessor13"
                               << "pan_pakrun" << 21 << 52;
    QTest::newRow("report") << "Tessor17"
                            << "pan_pakerr" << 28 << 157;
  }

  void toggleFoldsItsSection() {
    QFETCH(QString, toggle);
    QFETCH(QString, panel);
    QFETCH(int, folded);
    QFETCH(int, expanded);
    WindowFixture window;
    auto* control = window.Find<FoldToggle>(toggle.toLatin1().constData());
    QWidget* section = window.Find(panel.toLatin1().constData());
    QAccessibleInterface* iface = InterfaceOf(control);
    QVERIFY(iface->state().expandable);
    QVERIFY(iface->state().expanded);
    QVERIFY(!iface->state().collapsed);

    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(section->height(), folded);
    QVERIFY(!iface->state().expanded);
    QVERIFY(iface->state().collapsed);

    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(section->height(), expanded);
    QVERIFY(iface->state().expanded);
    QVERIFY(!iface->state().collapsed);
  }

  // The gauge's value is Progress between MinValue and MaxValue, its text the percentage shown.
  void gaugeValue() {
    WindowFixture window;
    auto* gauge = window.Find<ProgressGauge>("pak_bar");
    QAccessibleInterface* iface = InterfaceOf(gauge);
    QAccessibleValueInterface* value = iface->valueInterface();
    QVERIFY(value != nullptr);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 100);
    QCOMPARE(value->currentValue().toInt(), 0);
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("0%"));
    gauge->SetMaxValue(9);
    gauge->SetProgress(4);
    QCOMPARE(value->maximumValue().toInt(), 9);
    QCOMPARE(value->currentValue().toInt(), 4);
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("44%"));
    // Read only: a reader cannot move it.
    value->setCurrentValue(7);
    QCOMPARE(gauge->Progress(), 4);
    QVERIFY(iface->state().readOnly);
  }

  // Each option's check box is labelled by its caption, and the caption labels it.
  void optionsAreLabelledByTheirCaptions_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::newRow("use_passw") << "use_passw"
                               << "Label5";
    QTest::newRow("use_crypt") << "use_crypt"
                               << "Label6";
    QTest::newRow("use_autosave") << "use_autosave"
                                  << "Label8";
  }

  void optionsAreLabelledByTheirCaptions() {
    QFETCH(QString, box);
    QFETCH(QString, caption);
    WindowFixture window;
    QAccessibleInterface* boxFace = InterfaceOf(window.Find(box.toLatin1().constData()));
    QAccessibleInterface* captionFace = InterfaceOf(window.Find(caption.toLatin1().constData()));
    const auto labelledBy = boxFace->relations(QAccessible::Label);
    QCOMPARE(labelledBy.size(), 1);
    QCOMPARE(labelledBy.first().first->object(), captionFace->object());
    const auto labelFor = captionFace->relations(QAccessible::Labelled);
    QCOMPARE(labelFor.size(), 1);
    QCOMPARE(labelFor.first().first->object(), boxFace->object());
    // Naming them changed nothing of what a click on a caption does.
    auto* checkBox = window.Find<QCheckBox>(box.toLatin1().constData());
    window.Click(caption.toLatin1().constData());
    QVERIFY(!checkBox->isChecked());
  }

  // The password box is a password text that gives away neither the password nor its mask.
  void passwordIsNeverReadOut() {
    WindowFixture window;
    auto* box = window.Find<tessor::ui::PasswordBox>("use_maskpasw");
    box->SetPassword(QStringLiteral("hunter2"));
    QAccessibleInterface* iface = InterfaceOf(box);
    QVERIFY(iface->state().passwordEdit);
    QVERIFY(iface->state().editable);
    QVERIFY(iface->state().focusable);
    // Without a text interface, the bridge drops the text events of the box's edits, which
    // carry what was typed.
    QVERIFY(iface->textInterface() == nullptr);
    QVERIFY(iface->editableTextInterface() == nullptr);
    for (const QAccessible::Text t :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
      const QString text = iface->text(t);
      QVERIFY2(!text.contains(QStringLiteral("hunter")) && !text.contains(QStringLiteral("ooo")),
               qPrintable(text));
    }
  }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
