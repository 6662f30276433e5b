#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QEvent;

namespace tessor::ui {

// While a build waits for one item it repaints the window, but the user's clicks and keys must
// wait for the step between items, where commands may run. While held, this filter takes every
// input event that reaches the application and keeps a copy; Release posts the copies again,
// in their order, to the receivers that still exist.
class HeldInput : public QObject {
 public:
  explicit HeldInput(QObject* parent = nullptr);
  ~HeldInput() override;

  // Starts holding (nested calls count); the matching Release gives the events back.
  void Hold();
  void Release();
  bool Holding() const noexcept { return m_depth > 0; }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
  };

  int m_depth = 0;
  std::vector<Held> m_held;
};

}  // namespace tessor::ui
