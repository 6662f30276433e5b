#pragma once

#include <QListView>

namespace tessor::ui {

// A list view whose keyboard focus can always be seen. The current row shows the focus with its
// own dotted rectangle (ListRowDelegate); while the view has the focus and no row is current (an
// empty list, or one that was just replaced as a whole), the same dotted frame runs along the
// inside of the viewport instead. Without the focus the view looks exactly as QListView does.
class FocusFrameListView : public QListView {
  Q_OBJECT

 public:
  explicit FocusFrameListView(QWidget* parent = nullptr);

  // True while the frame shows.
  bool ShowsFocusFrame() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

}  // namespace tessor::ui
