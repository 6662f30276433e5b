#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/packageview/PackageViewDialogs.h"

namespace tessor::ui {

// A package view's choices through Qt's file dialogs, over the view.
class QtPackageViewDialogs : public PackageViewDialogs {
 public:
  explicit QtPackageViewDialogs(QWidget* parent) : m_parent(parent) {}

  std::optional<std::string> ChooseProjectForNames() override;
  std::optional<std::string> ChooseExtractFolder() override;

 private:
  QPointer<QWidget> m_parent;
};

}  // namespace tessor::ui
