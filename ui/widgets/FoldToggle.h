#pragma once

#include <QWidget>

#include "ui/widgets/PictureControl.h"

namespace tessor::ui {

// The picture whose click folds a section of the window to its header and expands it again. Its
// picture is the same in both states; the toggle only carries the state its owner gives it, so
// that a screen reader can tell whether the section is expanded.
class FoldToggle : public PictureControl {
  Q_OBJECT

 public:
  explicit FoldToggle(QWidget* parent = nullptr);

  // Toggles start expanded, as every section does.
  void SetExpanded(bool expanded);
  bool Expanded() const { return m_expanded; }

 private:
  bool m_expanded = true;
};

}  // namespace tessor::ui
