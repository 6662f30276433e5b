#pragma once

#include <map>
#include <string>
#include <vector>

namespace tessor::testing {

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal number when killed
  std::string out;
  std::string err;
};

// Runs the tessor-pak binary built beside these tests with the arguments, the given standard
// input and extra environment variables, and waits for it. Its output goes through files, so
// no pipe can fill up and stall it. Unless the caller sets XDG_CONFIG_HOME, it points to a
// folder that does not exist, so the user's own default password cannot change the results;
// unless it sets XDG_CACHE_HOME, that is TestCacheHome, so the user's caches stay untouched.
// A workingFolder other than "" is the program's working folder.
ProgramResult RunTessorPak(const std::vector<std::string>& args, const std::string& input = "",
                           const std::map<std::string, std::string>& environment = {},
                           const std::string& workingFolder = "");

// The program's argument and environment strings for a run, as RunTessorPak passes them: the
// binary first, XDG_CONFIG_HOME and XDG_CACHE_HOME set as said above.
struct PreparedRun {
  std::vector<std::string> argv;
  std::vector<std::string> envp;
};
PreparedRun PrepareRun(const std::vector<std::string>& args,
                       std::map<std::string, std::string> environment);

// Runs it with standard output on a pseudo-terminal (standard input empty, standard error a
// file), as a user at a terminal sees it.
ProgramResult RunTessorPakOnTerminal(const std::vector<std::string>& args);

// Starts it without waiting; standard output and error go to /dev/null. Returns the pid.
int StartTessorPak(const std::vector<std::string>& args);
// Waits for a started process and returns its exit status (128 + signal when killed).
int WaitForExit(int pid);

// Runs it with standard input read from inputPath and standard output on outDescriptor (its
// error output is kept); a run that has not ended after timeoutSeconds is killed and reported
// with status -1, so a hang fails the test instead of stalling it.
ProgramResult RunTessorPakWithStreams(const std::vector<std::string>& args,
                                      const std::string& inputPath, int outDescriptor,
                                      int timeoutSeconds = 30);

const char* TessorPakPath();

// argv- or envp-style pointers into strings, ended by a null pointer, for exec and spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings);

}  // namespace tessor::testing
