#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tessor::cli {

// One subcommand of tessor-pak. Execute gets the arguments after the command's name and returns
// the process exit status; it writes results to out and diagnostics to err, and never exits.
class Command {
 public:
  virtual ~Command() = default;
  virtual int Execute(const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err) = 0;
};

}  // namespace tessor::cli
