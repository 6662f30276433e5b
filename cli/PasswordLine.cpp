#include "cli/PasswordLine.h"

#include "core/base/Errors.h"
#include "core/settings/PasswordFile.h"

#include <utility>

namespace tessor::cli {

std::string PasswordTooLongMessage() {
  return "The password on standard input is longer than " +
         std::to_string(kMaxPasswordSourceBytes) + " bytes";
}

bool PasswordLineCollector::Take(char byte) {
  m_gotAny = true;
  if (byte == '\n') {
    return false;
  }
  if (m_line.size() == kMaxPasswordSourceBytes) {
    throw EReadError(PasswordTooLongMessage());
  }
  m_line += byte;
  return true;
}

std::string PasswordLineCollector::Finish() {
  if (!m_gotAny) {
    throw EReadError(kNoPasswordLineMessage);
  }
  if (!m_line.empty() && m_line.back() == '\r') {
    m_line.pop_back();
  }
  return std::move(m_line);
}

std::string ReadPasswordLine(std::istream& in) {
  PasswordLineCollector line;
  char c = 0;
  while (in.get(c) && line.Take(c)) {
  }
  return line.Finish();
}

}  // namespace tessor::cli
