#include "ui/accessibility/AccessibleInterfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "ui/accessibility/AccessibleCommandLabel.h"
#include "ui/accessibility/AccessibleFoldToggle.h"
#include "ui/accessibility/AccessiblePasswordBox.h"
#include "ui/accessibility/AccessibleProgressGauge.h"
#include "ui/widgets/CommandLabel.h"
#include "ui/widgets/FoldToggle.h"
#include "ui/widgets/PasswordBox.h"
#include "ui/widgets/ProgressGauge.h"

namespace tessor::ui {
namespace {

// Qt asks once per class of the object, the most derived first, so a class is answered at its
// own name and a subclass of it at the subclass's.
QAccessibleInterface* InterfaceFor(const QString& className, QObject* object) {
  if (auto* label = qobject_cast<CommandLabel*>(object)) {
    return new AccessibleCommandLabel(label);
  }
  if (auto* toggle = qobject_cast<FoldToggle*>(object)) {
    return new AccessibleFoldToggle(toggle);
  }
  if (auto* gauge = qobject_cast<ProgressGauge*>(object)) {
    return new AccessibleProgressGauge(gauge);
  }
  if (auto* box = qobject_cast<PasswordBox*>(object)) {
    return new AccessiblePasswordBox(box);
  }
  // Dialogs and Qt's own main windows are answered at their own classes before Qt comes down to
  // QWidget; what reaches it as a window is one of ours.
  if (className == QLatin1String("QWidget") && object != nullptr && object->isWidgetType() &&
      static_cast<QWidget*>(object)->isWindow()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(&InterfaceFor);
    return true;
  }();
  (void)installed;
}

}  // namespace tessor::ui
