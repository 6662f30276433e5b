#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace tessor {

// Root of every failure this system raises. A failure carries the most specific class name
// (the report and the error box show it) and the message text. A failed read, write, sync or
// close also keeps what the system said (its errno) and the file it concerned: the catalogue's
// fixed message ("Stream write error") says neither, and a person needs both.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  // errorNumber: the errno of the failed call, 0 when the system gave none (a file that ended
  // early); file: the file as the failing operation was given it.
  Exception(const std::string& message, int errorNumber, std::string file)
      : std::runtime_error(message), m_errorNumber(errorNumber), m_file(std::move(file)) {}

  virtual const char* ClassName() const noexcept { return "Exception"; }
  std::string Message() const { return what(); }
  int ErrorNumber() const noexcept { return m_errorNumber; }
  const std::string& File() const noexcept { return m_file; }

 private:
  int m_errorNumber = 0;
  std::string m_file;
};

}  // namespace tessor
