#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessor::ui {

// What the editor's command line asks for. Qt's own options (-platform, -reverse, ...) are not
// among them: the window is set up by the environment alone, so an argument means only what
// this program says it means.
struct EditorArguments {
  enum class Action { kOpenWindow, kShowHelp, kShowVersion, kRefuse };

  Action action = Action::kOpenWindow;
  // The project to load once the window is open; absolute when the working folder is known.
  std::optional<std::string> projectPath;
  // Set instead of projectPath for a path whose name ends in ".tedf" (in any case): the package
  // opens in a package view once the window is open. Decided by the name alone, not the first
  // byte, since a package's signature byte is the letter 'P' that a project's line may start with.
  std::optional<std::string> packagePath;
  // kRefuse only: one line, without its end, printable on a terminal as it is.
  std::string refusal;
};

// args excludes the program name. "--" ends the options; "-h" is "--help". A relative project
// path is taken against workingFolder (kept as given when that is empty, i.e. unknown). Reads
// nothing from the system.
EditorArguments ParseEditorArguments(const std::vector<std::string>& args,
                                     const std::string& workingFolder);

// For every action but kOpenWindow: prints the help or the version on out, or the refusal on
// err, and returns the exit status (0, or 2 for a refusal). nullopt: open the window.
std::optional<int> AnswerWithoutWindow(const EditorArguments& arguments, std::ostream& out,
                                       std::ostream& err);

}  // namespace tessor::ui
