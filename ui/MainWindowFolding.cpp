// The fold toggles' wiring: a click on a toggle or its key folds its section, and the toggle's
// tool tip names the key. The keys leave the Tab order as it is: the toggles take no focus.
#include <QKeySequence>
#include <QShortcut>

#include "ui/MainWindow.h"
#include "ui/widgets/FoldToggle.h"

namespace tessor::ui {

void MainWindow::WireFoldToggles() {
  struct Wiring {
    Section section;
    QKeySequence key;
    const char* tip;
  };
  // The sections top to bottom, the sidebar's first, then the report.
  const Wiring wirings[] = {
      {Section::kCommands, QKeySequence(Qt::CTRL | Qt::Key_1), "Fold or unfold the commands"},
      {Section::kOptions, QKeySequence(Qt::CTRL | Qt::Key_2), "Fold or unfold the options"},
      {Section::kProgress, QKeySequence(Qt::CTRL | Qt::Key_3), "Fold or unfold the progress"},
      {Section::kReport, QKeySequence(Qt::CTRL | Qt::Key_4), "Fold or unfold the report"},
  };
  for (const Wiring& wiring : wirings) {
    FoldToggle* toggle = m_sections[static_cast<std::size_t>(wiring.section)].toggle;
    const Section section = wiring.section;
    connect(toggle, &FoldToggle::clicked, this, [this, section] { ToggleSection(section); });
    // A window shortcut, like the commands' keys; the toggle's click runs it, so a key and a
    // click fold alike.
    auto* shortcut = new QShortcut(wiring.key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, toggle, &FoldToggle::Click);
    toggle->SetKey(wiring.key);
    toggle->setToolTip(QString::fromLatin1(wiring.tip) + QStringLiteral(" (") +
                       wiring.key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
  }
}

}  // namespace tessor::ui
