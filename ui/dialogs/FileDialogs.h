#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/ProjectDialogs.h"

namespace tessor::ui {

// Every file choice the window asks of the user: the project dialogs, the files to add and
// the package to write. The window shows Qt file dialogs through it; tests answer from a
// script. nullopt means the user cancelled.
class FileDialogs : public ProjectDialogs {
 public:
  // Files to append, as full paths in the order the dialog gives them.
  virtual std::optional<std::vector<std::string>> ChooseFilesToAdd() = 0;
  // Where to write a package.
  virtual std::optional<std::string> ChoosePackagePath() = 0;
  // A package to open in a package view.
  virtual std::optional<std::string> ChoosePackageToOpen() = 0;
  // The package path chosen last (empty before the first choice); autosave names its project
  // file after it.
  virtual std::string LastPackagePath() const = 0;
};

}  // namespace tessor::ui
