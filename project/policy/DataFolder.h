#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tessor {

// The folder where " load project" starts and autosave writes: its path with a final
// separator, and whether the program makes it when it is missing.
class DataFolder {
 public:
  // A folder that must already be there: the one beside the program, or one a caller names.
  // Autosave into it while it is missing fails with EFCreateError. Implicit, so a plain path
  // stands for such a folder wherever a data folder is asked for.
  DataFolder(std::string path) : m_path(std::move(path)) {}  // NOLINT(google-explicit-constructor)
  // A per-user folder, which no installer can lay out: made, with any missing folders above it,
  // the first time it is needed.
  static DataFolder MadeOnNeed(std::string path);

  const std::string& Path() const noexcept { return m_path; }
  bool IsMadeOnNeed() const noexcept { return m_madeOnNeed; }
  // Makes the folder when it is one to be made on need; does nothing otherwise. Throws
  // EFCreateError naming the folder that could not be made.
  void MakeReady() const;

  friend bool operator==(const DataFolder&, const DataFolder&) = default;

 private:
  std::string m_path;
  bool m_madeOnNeed = false;
};

// The folder named "data" beside the program file, with a final separator. A program at the
// root keeps the root's separator and gets the appended one as well ("//data/").
std::string DataFolderPathFor(const std::string& programPath);

// The per-user data folder, tessor-pak-editor/data/ under $XDG_DATA_HOME, or under
// $HOME/.local/share when that is unset, empty or relative (such a value is ignored, as the
// base directory convention asks); nullopt when neither gives an absolute folder.
std::optional<std::string> UserDataFolderPath(const char* xdgDataHome, const char* home);

// The rule both programs follow. Where a folder "data" stands beside the program (a build tree,
// a copy unpacked anywhere), it is the data folder, and it is never made. Otherwise, as on a
// system-wide install, it is the per-user folder, made on need. With no per-user folder either
// (no HOME), the one beside the program, which autosave then reports missing. programPath is
// nullopt when the program file is unknown.
DataFolder ResolveDataFolder(const std::optional<std::string>& programPath, const char* xdgDataHome,
                             const char* home);

// Where autosave writes for a package: the data folder, the package file's name without its
// extension, ".tpk". A dot in a folder name never starts an extension.
std::string AutosavePathFor(const std::string& packagePath, const std::string& dataFolderPath);

}  // namespace tessor
