#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cli/Command.h"
#include "cli/Terminals.h"

namespace tessor::cli {

// tessor-pak cache prune: brings the record cache folder within the bounds given (or the
// defaults every build keeps it to).
class CacheCommand : public Command {
 public:
  // cacheFolder is the policy's record cache folder (unset: none can be named); its path is
  // escaped on standard output when terminals.out, and what goes to standard error when
  // terminals.err (see EscapeForTerminal). clock gives the time in seconds since the epoch, the
  // system's when unset.
  explicit CacheCommand(std::optional<std::string> cacheFolder, Terminals terminals = {},
                        std::function<std::int64_t()> clock = {});

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  std::optional<std::string> m_cacheFolder;
  Terminals m_terminals;
  std::function<std::int64_t()> m_clock;
};

// "256M" and the like: a whole number of bytes, or of KiB, MiB or GiB with the suffix K, M or G
// (KiB, MiB, GiB also read). Throws UsageError naming option for anything else or an overflow.
std::uint64_t ParseByteCount(const std::string& option, const std::string& text);

}  // namespace tessor::cli
