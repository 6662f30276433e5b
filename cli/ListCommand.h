#pragma once

#include "cli/Command.h"

namespace tessor::cli {

// tessor-pak list: shows a package's header and one row per record, as text or JSON.
class ListCommand : public Command {
 public:
  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;
};

}  // namespace tessor::cli
