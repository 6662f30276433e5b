#pragma once

#include <string>

namespace tessor {

// folder/name with one separator between each part: "out//" and "out" both give "out/name",
// "/" gives "/name", "." gives "./name". The folder is otherwise kept as given (relative stays
// relative, no "." or ".." resolved), so the user recognises it.
std::string PathInFolder(const std::string& folder, const std::string& name);

// The folder extract writes into, or one of its subfolders, held open so that every file lands in
// this folder whatever happens to its path meanwhile. Only plain names are written: no
// separators, so nothing can end up outside it.
class ExtractFolder {
 public:
  // Creates the folder (one level) when missing. Throws EFCreateError naming it.
  explicit ExtractFolder(const std::string& path);
  // The folder name inside parent, created when missing. A symlink there is refused, never
  // followed, so a file written below this folder stays below parent whatever links someone
  // placed in it. Throws EFCreateError naming it (a symlink: "Too many levels of symbolic
  // links" or "Not a directory").
  ExtractFolder(const ExtractFolder& parent, const std::string& name);
  ExtractFolder(const ExtractFolder&) = delete;
  ExtractFolder& operator=(const ExtractFolder&) = delete;
  ~ExtractFolder();

  const std::string& Path() const noexcept { return m_path; }
  // The path of a name in the folder, as printed: see PathInFolder.
  std::string PathOf(const std::string& name) const { return PathInFolder(m_path, name); }
  int Descriptor() const noexcept { return m_descriptor; }
  // True when anything, even a dangling symlink, has this name in the folder.
  bool Holds(const std::string& name) const;

 private:
  std::string m_path;
  int m_descriptor = -1;
};

}  // namespace tessor
