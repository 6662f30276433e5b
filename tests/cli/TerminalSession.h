#pragma once

#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {

// tessor-pak run as a person at a terminal runs it: a pseudo-terminal of its own is its
// controlling terminal (Ctrl-C typed there reaches it, a resize sends it SIGWINCH) and its
// standard input and error; standard output goes to a file, as with `> report.txt`. The test
// reads what the terminal shows, types, resizes and looks at the terminal's settings.
class TerminalSession {
 public:
  TerminalSession(const std::vector<std::string>& args, unsigned short columns,
                  const std::map<std::string, std::string>& environment = {});
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  // Kills the program if it still runs.
  ~TerminalSession();

  // Reads what the program writes to the terminal until shown holds for all of it so far, or
  // timeout passes, or the program ends; returns whether it held.
  bool ReadUntil(const std::function<bool(const std::string&)>& shown,
                 std::chrono::seconds timeout = std::chrono::seconds(30));
  // Everything the terminal was given to show so far.
  const std::string& Shown() const noexcept { return m_shown; }
  // Types bytes at the terminal, as a keyboard would.
  void Type(const std::string& bytes);
  // Makes the terminal this many columns wide; the kernel tells the program with SIGWINCH.
  void Resize(unsigned short columns);
  // The terminal's settings now (echo, canonical input and the like).
  termios Settings() const;
  // Reads to the end and returns the exit status (128 + signal when killed); -1 when it has
  // not ended within timeout. Settings stay readable afterwards, as the program left them.
  int Wait(std::chrono::seconds timeout = std::chrono::seconds(60));
  void Kill();
  // What the program wrote to standard output.
  std::string Out() const;

 private:
  void ReadAvailable(int waitMilliseconds);
  void Ended(int status);

  TemporaryFolder m_streams;
  int m_master = -1;
  int m_slave = -1;  // kept open, so the settings outlive the program and reads never end early
  int m_pid = -1;
  int m_status = -1;
  termios m_finalSettings{};
  bool m_drained = false;
  std::string m_shown;
};

}  // namespace tessor::testing
