#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "ui/dialogs/ErrorBox.h"

namespace tessor::ui::test {

// An error box that notes what it would show instead of waiting for the user; whileShown runs
// where the modal box would, so a test can check what a build does meanwhile.
class RecordingErrorBox : public ErrorBox {
 public:
  explicit RecordingErrorBox(QString caption = QStringLiteral("caption"))
      : ErrorBox(std::move(caption), nullptr) {}

  QStringList m_captions;
  QStringList m_texts;
  std::function<void()> m_whileShown;

 protected:
  void Present(const QString& caption, const QString& text) override {
    m_captions << caption;
    m_texts << text;
    if (m_whileShown) {
      m_whileShown();
    }
  }
};

}  // namespace tessor::ui::test
