/*
 * Builds the text of a Make dependency file in memory and writes it out. DependencyFileText passes
 * the target and the prerequisites through DependencyWord, so a name that cannot be spelled throws
 * while the text is still being built, before WriteDependencyFile has anything to put on disk.
 */
#include "cli/DependencyFile.h"

#include <unordered_set>

#include "core/base/Errors.h"
#include "core/io/SafeFileWriter.h"

namespace tessor::cli {
namespace {

// The parameter is unsigned so that the bytes of UTF-8 names compare as 0x80 and above; as signed
// chars they would be negative and be refused.
bool IsPlain(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80) {
    return true;
  }
  switch (c) {
    case '+':
    case ',':
    case '/':
    case '_':
    case '.':
    case '~':
    case '(':
    case ')':
    case '{':
    case '}':
    case '@':
    case '!':
    case '-':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string> DependencyWord(const std::string& path) {
  // Emptiness is tested first because front() and back() are undefined on an empty string.
  if (path.empty() || path.front() == '~' || path.back() == ')' || path.back() == ':') {
    return std::nullopt;
  }
  std::string word;
  word.reserve(path.size() + 8);
  for (const char c : path) {
    if (IsPlain(static_cast<unsigned char>(c))) {
      word += c;
    } else if (c == ' ' || c == '#' || c == ':') {
      word += '\\';
      word += c;
    } else if (c == '$') {
      word += "$$";
    } else {
      return std::nullopt;
    }
  }
  return word;
}

std::string DependencyFileText(const std::string& depfilePath, const std::string& target,
                               const std::vector<std::string>& prerequisites) {
  const auto wordOf = [&depfilePath](const std::string& path) {
    std::optional<std::string> word = DependencyWord(path);
    if (!word) {
      throw CannotCreateFile(depfilePath, "The name \"" + path +
                                              "\" cannot be written so that both make and "
                                              "ninja read it back");
    }
    return std::move(*word);
  };
  std::string text = wordOf(target) + ":";
  std::string emptyRules;
  std::unordered_set<std::string> written;
  for (const std::string& prerequisite : prerequisites) {
    // Duplicates are found on the raw spelling, so "a" and "./a" both stay.
    if (!written.insert(prerequisite).second) {
      continue;
    }
    const std::string word = wordOf(prerequisite);
    text += " \\\n " + word;
    emptyRules += "\n" + word + ":\n";
  }
  return text + "\n" + emptyRules;
}

void WriteDependencyFile(const std::string& path, const std::string& text) {
  SafeFileWriter file(path);
  file.Write(text.data(), text.size());
  file.Commit();
}

}  // namespace tessor::cli
