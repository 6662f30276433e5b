#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace tessor::ui {

// Lays out one parent's docked children: each docked control takes a strip off the room still
// free, from its side, in the order the controls were docked; a client control fills what is
// left. A control keeps its own extent across the strip (the height of a top or bottom
// control, the width of a left or right one), so changing that size, or hiding or showing
// the control, moves the rest. Controls that are not docked keep their place.
class Docker : public QObject {
  Q_OBJECT

 public:
  enum class Align { kTop, kBottom, kLeft, kRight, kClient };

  // Watches parent for resizes; the docker belongs to parent.
  explicit Docker(QWidget* parent);

  // Docks child (a child of the parent) after those docked before it, and lays out again.
  void Dock(QWidget* child, Align align);
  // Recomputes every docked child's geometry from the parent's size.
  void Apply();
  // Apply of parent's docker, if it has one. Resizes and visibility changes lay out again by
  // themselves once the window is shown; before that, whoever changes a control calls this.
  static void ApplyTo(QWidget* parent);
  // False for a control hidden by choice; such a control takes no room.
  static bool TakesRoom(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Docked {
    QPointer<QWidget> widget;
    Align align;
  };

  QWidget* m_parent;
  std::vector<Docked> m_docked;
  bool m_applying = false;
};

}  // namespace tessor::ui
