#include "cli/PasswordLine.h"

#include "core/Errors.h"
#include "core/PasswordFile.h"

namespace tessor::cli {

std::string PasswordTooLongMessage() {
  return "The password on standard input is longer than " +
         std::to_string(kMaxPasswordSourceBytes) + " bytes";
}

std::string ReadPasswordLine(std::istream& in) {
  std::string line;
  char c = 0;
  bool gotAny = false;
  while (in.get(c)) {
    gotAny = true;
    if (c == '\n') {
      break;
    }
    if (line.size() == kMaxPasswordSourceBytes) {
      throw EReadError(PasswordTooLongMessage());
    }
    line += c;
  }
  if (!gotAny) {
    throw EReadError(kNoPasswordLineMessage);
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

}  // namespace tessor::cli
