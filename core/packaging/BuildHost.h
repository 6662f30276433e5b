#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/packaging/BuildBytes.h"

namespace tessor {

// A file a build reads or belongs to besides the list's sources, named in a refusal by what it
// is ("the project file").
struct BuildInput {
  std::string role;
  std::string path;
};

// Everything a build needs from the front end that runs it (the window or the command line).
// The build calls each member, on the thread that steps it, at the moment its value matters,
// so a member may see changes that other commands made between two steps.
class BuildHost {
 public:
  virtual ~BuildHost() = default;

  // Asks where to write the package; nullopt when the user cancels.
  virtual std::optional<std::string> ChoosePackagePath() = 0;

  // The folder relative entries of the list are found in; "" is the working folder. Asked
  // again with every read of the list, as a command between two steps may replace the list by
  // one from another folder. The report still names each entry as the list holds it.
  virtual std::string SourceFolder() { return {}; }
  // Files besides the sources that the package must never replace, asked once before anything
  // is written; a package path that is one of them ends the build with EFCreateError.
  virtual std::vector<BuildInput> OtherInputs() { return {}; }

  virtual bool UsePassword() = 0;
  virtual std::string PasswordText() = 0;
  virtual bool UseCryptography() = 0;
  virtual bool UseAutosave() = 0;

  virtual void SetProgressMaximum(std::int32_t maximum) = 0;
  virtual void SetProgress(std::int32_t progress) = 0;

  // Asked at each step between items (and before the package replaces the previous one): true
  // stops the build as interrupted. Its temporary file is removed, the previous package at the
  // path stays as it was, and no report line is added.
  virtual bool InterruptRequested() = 0;

  // How many bytes of the current item's source are read so far, whether at its step or ahead
  // of it; called with each piece of an item done at its step, and at each step while a long
  // item is in progress, so a progress display moves during one long file. SetProgress ends
  // the item.
  virtual void ItemBytesRead(std::uint64_t bytes) { static_cast<void>(bytes); }
  // How far the build has come in bytes, its own and the item's: told for
  // each item as it is looked at, with each ItemBytesRead, and once more, with ended set, when
  // the build ends.
  virtual void BytesKnown(const BuildBytes& bytes) { static_cast<void>(bytes); }

  // The package is in place but the record cache that lets the next build copy its unchanged
  // records could not be written (message says why). The build has not failed: the next one
  // simply deflates everything.
  virtual void CacheNotWritten(const std::string& message) { static_cast<void>(message); }

  // The record cache of the package path is there but cannot be read or is damaged (message says
  // which file and why), so this build deflates every record; told once, before the first item.
  // A cache that is simply missing, or of another version, is not told.
  virtual void CacheNotRead(const std::string& message) { static_cast<void>(message); }

  // Writes the file list as a project file named after the package; throws on failure.
  virtual void Autosave(const std::string& packagePath) = 0;
  // The project file Autosave writes for packagePath, so a failure to write it can be told
  // with its file; "" when the host does not say.
  virtual std::string AutosaveFile(const std::string& packagePath) {
    static_cast<void>(packagePath);
    return {};
  }
};

}  // namespace tessor
