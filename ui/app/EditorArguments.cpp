/*
 * Turns the command line into one EditorArguments value and answers the requests that need no
 * window. ParseEditorArguments goes through the arguments from left to right, gathers the operands
 * and makes a single one into a package path or a project path; wrong input becomes a refusal.
 * AnswerWithoutWindow takes that value and either prints and gives an exit status or leaves the
 * window to the caller.
 */
#include "ui/app/EditorArguments.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#ifndef TESSOR_VERSION
// Must be a string literal, since kVersion joins it to its neighbours at compile time.
#define TESSOR_VERSION "unknown"
#endif

namespace tessor::ui {
namespace {

constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    "Usage: tessor-pak-editor [PROJECT | PACKAGE]\n"
    "Open the package editor's window. With PROJECT, a .tpk project file, it is loaded as\n"
    "\" load project\" would load it and becomes the current project. With PACKAGE, a file\n"
    "whose name ends in .tedf, the package opens in a package view beside the window.\n"
    "\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Qt's own options (-platform, -style, -reverse, ...) are not taken from the command line;\n"
    "the QT_* environment variables (QT_QPA_PLATFORM, QT_SCALE_FACTOR, ...) still apply.\n"
    "\n"
    "The data folder, where \" load project\" starts and autosave writes, is the folder data\n"
    "beside the program when there is one (a build tree, a portable copy); otherwise\n"
    "tessor-pak-editor/data under $XDG_DATA_HOME (else ~/.local/share), made when first\n"
    "needed. tessor-pak uses the same.\n"
    "\n"
    "Exit status: 0 once the window is closed, 1 no display to open it on, 2 wrong arguments.\n";

constexpr const char* kVersion = "tessor-pak-editor " TESSOR_VERSION
                                 "\n"
                                 "Copyright (c) The Tessor Pak Editor developers\n"
                                 "License: MIT (see the file LICENSE); there is no warranty.\n";

// Control bytes in an argument would break the one line of a refusal or act on the terminal;
// they are shown as octal escapes, as ls shows them.
std::string Printable(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative and pass for a control byte;
    // unsigned, it is kept as it is, so UTF-8 names stay readable.
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is doubled so that a typed one cannot be taken for an escape: a tab shows as
    // \011, a typed \011 as \\011.
    if (byte < 0x20 || byte == 0x7f || c == '\\') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      shown += c == '\\' ? std::string("\\\\") : std::string(escape);
    } else {
      shown += c;
    }
  }
  return shown;
}

bool IsPackageName(const std::string& path) {
  constexpr std::string_view kExtension = ".tedf";
  // A bare ".tedf" is an extension without a name and so no package; the last line turns down
  // "dir/.tedf" for the same reason.
  if (path.size() <= kExtension.size()) {
    return false;
  }
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    const char c = path[path.size() - kExtension.size() + i];
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(c))) != kExtension[i]) {
      return false;
    }
  }
  return path[path.size() - kExtension.size() - 1] != '/';
}

EditorArguments Refusal(const std::string& reason) {
  EditorArguments refused;
  refused.action = EditorArguments::Action::kRefuse;
  refused.refusal = "tessor-pak-editor: " + reason + " (try 'tessor-pak-editor --help')";
  return refused;
}

}  // namespace

EditorArguments ParseEditorArguments(const std::vector<std::string>& args,
                                     const std::string& workingFolder) {
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    // The first option that decides ends the scan: "--help --bad" shows the help, "--bad --help"
    // is refused. A lone "-" is refused as an option too, unless "--" came before it.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      EditorArguments help;
      help.action = EditorArguments::Action::kShowHelp;
      return help;
    } else if (!optionsEnded && arg == "--version") {
      EditorArguments version;
      version.action = EditorArguments::Action::kShowVersion;
      return version;
    } else if (!optionsEnded && !arg.empty() && arg.front() == '-') {
      return Refusal("unknown option '" + Printable(arg) + "'");
    } else {
      operands.push_back(arg);
    }
  }
  EditorArguments open;
  // Counted after the scan, so "a b --help" still shows the help.
  if (operands.size() > 1) {
    return Refusal("one project at a time, not " + std::to_string(operands.size()));
  }
  if (operands.size() == 1) {
    const std::string& path = operands.front();
    if (path.empty()) {
      return Refusal("the project path is empty");
    }
    // With the working folder "/home/u", "x.tpk" becomes "/home/u/x.tpk"; the parts are only
    // joined, so a ".." stays in the path.
    std::string absolute =
        path.front() == '/' || workingFolder.empty() ? path : workingFolder + "/" + path;
    if (IsPackageName(path)) {
      open.packagePath = std::move(absolute);
    } else {
      open.projectPath = std::move(absolute);
    }
  }
  return open;
}

std::optional<int> AnswerWithoutWindow(const EditorArguments& arguments, std::ostream& out,
                                       std::ostream& err) {
  switch (arguments.action) {
    case EditorArguments::Action::kOpenWindow:
      return std::nullopt;
    case EditorArguments::Action::kShowHelp:
      out << kHelp;
      return 0;
    case EditorArguments::Action::kShowVersion:
      out << kVersion;
      return 0;
    case EditorArguments::Action::kRefuse:
      err << arguments.refusal << '\n';
      return kExitUsage;
  }
  // Reached only by a value outside the enumerators.
  return kExitUsage;
}

}  // namespace tessor::ui
