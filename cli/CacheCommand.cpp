/*
 * Prunes the record cache folder on request. Execute starts from the default bounds, lets the
 * options replace them while the command line is being parsed, then hands the bounds and the
 * current time to CacheFolder, and prints the totals it gets back. ParseByteCount is also declared
 * in the header for use by other commands' options, which is why it takes the option's name for
 * its message.
 */
#include "cli/CacheCommand.h"

#include <charconv>
#include <ctime>
#include <limits>
#include <utility>

#include "cli/ArgumentParser.h"
#include "cli/CommandLine.h"
#include "cli/ExitStatus.h"
#include "cli/NearMiss.h"
#include "cli/TerminalText.h"
#include "cli/UsageError.h"
#include "core/cache/CacheFolder.h"
#include "core/cache/CachePruning.h"

namespace tessor::cli {

// The defaults are written out here as text, while Execute takes them from kDefaultCacheBounds, so
// the two must be changed together.
const char* const CacheCommand::kHelp =
    "Usage: tessor-pak cache prune [--max-size SIZE] [--max-age DAYS]\n"
    "Bring the record cache within bounds: remove the cache of every package not built for\n"
    "DAYS days or more, then those of the packages built longest ago until the rest take at\n"
    "most SIZE. Every completed build does the same with the defaults. A removed cache only\n"
    "means that the next build of its package compresses every file again.\n"
    "\n"
    "      --max-size SIZE  bytes, or with K, M or G (1024-based) after the number;\n"
    "                       default 256M; 0 removes every cache\n"
    "      --max-age DAYS   whole days; default 90; 0 removes every cache\n"
    "  -h, --help           show this help and exit\n"
    "\n"
    "The record cache is tessor/ under $XDG_CACHE_HOME (else ~/.cache): one file per package\n"
    "path, rewritten by each completed build of it. Only those files are removed. Prints how\n"
    "many caches were removed and kept, with their bytes.\n"
    "Exit status: 0 done, 2 wrong arguments or no cache folder (neither $XDG_CACHE_HOME nor\n"
    "$HOME names an absolute folder).\n";

namespace {

// The product needs 64 bits: the largest accepted age, 1,000,000 days, is 86,400,000,000 seconds.
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
// A bound past any file's age, and far from overflowing in seconds.
constexpr std::int64_t kMostDays = 1'000'000;

// The type is signed, so "-1" parses and is then refused by the range test. "1.5" is refused
// because parsing stops at the point, short of the end.
std::int64_t ParseDays(const std::string& text) {
  std::int64_t days = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || days < 0 ||
      days > kMostDays) {
    throw UsageError("--max-age needs a whole number of days from 0 to " +
                     std::to_string(kMostDays) + ", not '" + text + "'");
  }
  return days;
}

}  // namespace

// The digits are read first and whatever follows them is the suffix, matched with its case: "256M"
// gives 256 and "M", a shift of 20, and so 268435456 bytes, while "256m" is refused.
std::uint64_t ParseByteCount(const std::string& option, const std::string& text) {
  std::uint64_t count = 0;
  const char* const first = text.data();
  const char* const last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, count);
  const std::string suffix(end, last);
  unsigned shift = 0;
  if (suffix == "K" || suffix == "KiB") {
    shift = 10;
  } else if (suffix == "M" || suffix == "MiB") {
    shift = 20;
  } else if (suffix == "G" || suffix == "GiB") {
    shift = 30;
  } else if (!suffix.empty()) {
    shift = 64;  // refused below
  }
  // The test for 64 must come before the right shift, because shifting a 64-bit value by 64 is
  // undefined. The last test refuses a count whose shift would lose high bits: with G the largest
  // count is 17179869183.
  if (end == first || error != std::errc() || shift == 64 ||
      count > (std::numeric_limits<std::uint64_t>::max() >> shift)) {
    throw UsageError(option + " needs a number of bytes, with K, M or G after it for KiB, MiB " +
                     "or GiB, not '" + text + "'");
  }
  return count << shift;
}

CacheCommand::CacheCommand(std::optional<std::string> cacheFolder, Terminals terminals,
                           std::function<std::int64_t()> clock)
    : m_cacheFolder(std::move(cacheFolder)),
      m_terminals(std::move(terminals)),
      m_clock(std::move(clock)) {
  // From here on m_clock can be called without a check; an empty std::function would throw when
  // called.
  if (!m_clock) {
    m_clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  }
}

int CacheCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
  ArgumentParser parser({{"max-size", 0, true}, {"max-age", 0, true}, {"help", 'h', false}});
  // Each option replaces only its own bound: --max-age 30 sets 2592000 seconds and leaves the
  // default size in force.
  CacheBounds bounds = kDefaultCacheBounds;
  // Handed to ParseCommandLine instead of being called here, and fills bounds by reference, so
  // bounds is final only once that call has returned without a status. It takes the first operand
  // unchecked and so relies on one being there.
  const auto checkRules = [&] {
    const std::string& action = parser.Operands().front();
    if (action != "prune") {
      throw UsageError(
          "unknown cache action '" + action + "'; " +
          (NearestName(action, {"prune"}) ? "did you mean 'prune'?" : "the one there is: prune"));
    }
    if (parser.Has("max-size")) {
      bounds.maxBytes = ParseByteCount("--max-size", *parser.Value("max-size"));
    }
    if (parser.Has("max-age")) {
      bounds.maxAgeSeconds = ParseDays(*parser.Value("max-age")) * kSecondsPerDay;
    }
  };
  if (const auto stop = ParseCommandLine(parser, args, {"cache", kHelp, "cache action"}, out, err,
                                         m_terminals.err, checkRules)) {
    return *stop;
  }
  // Tested after parsing, so that a call which ends there, with its own status, does not need a
  // cache folder.
  if (!m_cacheFolder) {
    err << "tessor-pak cache: no record cache folder: neither $XDG_CACHE_HOME nor $HOME names "
           "an absolute folder\n";
    return kExitFailure;
  }
  const CachePruneResult result = CacheFolder(*m_cacheFolder).Prune(bounds, m_clock());
  out << "removed " << result.removedFiles << " record cache(s), " << result.removedBytes
      << " bytes; kept " << result.keptFiles << ", " << result.keptBytes << " bytes, in "
      << TextForOutput(*m_cacheFolder, m_terminals.out) << "\n";
  return kExitOk;
}

}  // namespace tessor::cli
