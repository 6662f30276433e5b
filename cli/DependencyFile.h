#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessor::cli {

// path as one word of a Make rule that GNU Make and Ninja both read back as path: a space
// written "\ ", '#' "\#", ':' "\:" and '$' "$$"; letters, digits, bytes from 0x80 and
// + , / _ . ~ ( ) { } @ ! - as they are. nullopt for a path no spelling serves both: any other
// character (each tool either ends the word there or reads it as a wildcard, a pattern, an
// assignment or an order), a leading '~' (Make's home folder), a trailing ')' (Make's archive
// member) or ':', and the empty path.
std::optional<std::string> DependencyWord(const std::string& path);

// A Make-syntax dependency file: target depends on every prerequisite (each once, in their
// first order), and each prerequisite has an empty rule of its own, as gcc -MP writes, so a
// prerequisite that is gone makes Make rebuild the target instead of stopping. Throws
// EFCreateError naming depfilePath and the first path DependencyWord refuses.
std::string DependencyFileText(const std::string& depfilePath, const std::string& target,
                               const std::vector<std::string>& prerequisites);

// Writes text to path as every save is written (a temporary file beside it, then a rename), so
// a reader sees the previous file or the whole new one. Throws EFCreateError or EWriteError.
void WriteDependencyFile(const std::string& path, const std::string& text);

}  // namespace tessor::cli
