#pragma once

#include <QString>
#include <exception>

class QWidget;

namespace tessor::ui {

// The application's standard error box: a modal critical message with an OK button, captioned
// with the application title. Tests replace Present to read what would be shown.
class ErrorBox {
 public:
  // caption is the application title; parent centres the box (it may be null).
  ErrorBox(QString caption, QWidget* parent);
  virtual ~ErrorBox() = default;

  // Shows the failure's message and returns when the user has closed the box.
  void ShowFailure(const std::exception_ptr& error);

  // The message as the box shows it: a full stop is appended when its last byte sorts after
  // "." (so "...directory" gains one, "...(3)" and "file." do not).
  static QString TextFor(const std::string& message);

  const QString& Caption() const noexcept { return m_caption; }

 protected:
  virtual void Present(const QString& caption, const QString& text);

 private:
  QString m_caption;
  QWidget* m_parent;
};

}  // namespace tessor::ui
