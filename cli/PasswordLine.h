#pragma once

#include <istream>
#include <string>

namespace tessor::cli {

// No line at all (a closed or empty input, as a missing CI secret gives) is an error rather than
// an empty password; an empty line is an explicit empty password.
inline constexpr const char* kNoPasswordLineMessage =
    "No password on standard input: give an empty line for an empty password";

// "The password on standard input is longer than 4096 bytes".
std::string PasswordTooLongMessage();

// One password line as it comes in, byte by byte, from a pipe or a terminal.
class PasswordLineCollector {
 public:
  // Takes the next byte; false once it ended the line. Throws EReadError with
  // PasswordTooLongMessage past kMaxPasswordSourceBytes.
  bool Take(char byte);
  // The line without its CR LF or LF. Throws EReadError with kNoPasswordLineMessage when no
  // byte came at all.
  std::string Finish();

 private:
  std::string m_line;
  bool m_gotAny = false;
};

// The first line of in, without its CR LF or LF: --password-stdin from a pipe or a file. Throws
// EReadError with kNoPasswordLineMessage when there is no line, with PasswordTooLongMessage
// past kMaxPasswordSourceBytes.
std::string ReadPasswordLine(std::istream& in);

}  // namespace tessor::cli
