#pragma once

#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

namespace tessor::ui {

// The controls of a folded section stay shown and enabled and keep their values (a build reads
// the options of a folded section), but they lie below the section's header, where nobody can
// see them. While the section is folded they are taken out of the Tab order, so the keyboard
// never stops on a control that cannot be seen, and a focus inside the section moves on to the
// next control that can.
class FoldedSectionFocus {
 public:
  // Takes every control below section that takes the focus out of the Tab order.
  void Fold(QWidget* section);
  // Gives the controls taken by the last Fold their focus back.
  void Unfold();

 private:
  std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> m_taken;
};

}  // namespace tessor::ui
