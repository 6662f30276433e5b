/*
 * Turns a caught exception into message text and shows it in a box that blocks until closed.
 */
#include "ui/dialogs/ErrorBox.h"

#include <QMessageBox>
#include <utility>

#include "core/base/FailureDescription.h"
#include "ui/base/PathText.h"

namespace tessor::ui {

ErrorBox::ErrorBox(QString caption, QWidget* parent)
    : m_caption(std::move(caption)), m_parent(parent) {}

void ErrorBox::ShowFailure(const std::exception_ptr& error) {
  Present(m_caption, TextFor(DescribeFailure(error).message));
}

QString ErrorBox::TextFor(const std::string& message) {
  std::string text = message;
  // Where char is signed, bytes from 0x80 up would be negative and sort before the full stop; the
  // casts prevent that. Empty text stays empty.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text += '.';
  }
  return PathToQString(text);
}

void ErrorBox::Present(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, m_parent);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.exec();
}

}  // namespace tessor::ui
