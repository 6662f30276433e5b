#pragma once

#include <optional>
#include <string>

namespace tessor {

// The two choices the project commands ask of the user. The window puts file dialogs behind
// them; tests and the command line answer directly. nullopt means the user cancelled.
class ProjectDialogs {
 public:
  virtual ~ProjectDialogs() = default;

  // A project file to load, starting in initialFolder (which need not exist). The chosen file
  // need not exist either: loading it reports that.
  virtual std::optional<std::string> ChooseProjectToOpen(const std::string& initialFolder) = 0;
  // Where to save the list; used as given (no extension is added).
  virtual std::optional<std::string> ChooseProjectToSave() = 0;
};

}  // namespace tessor
