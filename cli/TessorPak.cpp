/*
 * Turns the first argument into one command's run and its exit status. Help and version are
 * answered here, before a command object is made; otherwise the remaining arguments go to a
 * command built just for this call, whose Execute result is returned unchanged. Streams, terminal
 * facts and policy come in as parameters and are passed on to the commands that take them. A name
 * that matches nothing ends in an error, with a suggestion where a near one is found.
 */
#include "cli/TessorPak.h"

#include <optional>
#include <string>

#include "cli/BuildCommand.h"
#include "cli/CacheCommand.h"
#include "cli/Diagnostics.h"
#include "cli/DiffCommand.h"
#include "cli/ExitStatus.h"
#include "cli/ExtractCommand.h"
#include "cli/ListCommand.h"
#include "cli/NearMiss.h"
#include "cli/VerifyCommand.h"
#include "cli/WatchCommand.h"

#ifndef TESSOR_VERSION
// Used when the build defines no version, so --version still has something to print.
#define TESSOR_VERSION "unknown"
#endif

namespace tessor::cli {
namespace {

// The command list here, the comparisons in RunTessorPak and the names given to NearestName are
// separate lists: a new command belongs in all three.
constexpr const char* kUsage =
    "Usage: tessor-pak COMMAND [ARGUMENT]...\n"
    "Build package files from project files, and look inside them.\n"
    "\n"
    "Commands:\n"
    "  build    build a package from a project file\n"
    "  list     show a package's header and records\n"
    "  verify   check a package, optionally against its project and password\n"
    "  extract  write a package's records out as files\n"
    "  diff     compare two packages entry by entry\n"
    "  cache    prune the record cache that lets rebuilds copy unchanged records\n"
    "  watch    build a package, then again whenever its files change\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Run 'tessor-pak COMMAND --help' (or -h) for the arguments of a command.\n"
    "\n"
    "On a terminal, control characters in printed paths are shown escaped (\\033, \\r, and\n"
    "\\\\ for a backslash); through a pipe or into a file the exact bytes are printed.\n";

}  // namespace

int RunTessorPak(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err, const Terminals& terminals, const ProgramPolicy& policy) {
  // Without a command the usage text is an error message, on err with a failing status; asked for
  // with --help it is the result, on out with kExitOk. This return also keeps front() and begin()
  // + 1 below valid.
  if (args.empty()) {
    err << kUsage;
    return kExitFailure;
  }
  const std::string& name = args.front();
  if (name == "--help" || name == "-h") {
    out << kUsage;
    return kExitOk;
  }
  if (name == "--version" || name == "-V") {
    out << "tessor-pak " << TESSOR_VERSION << "\n"
        << "Copyright (c) The Tessor Pak Editor developers\n"
        << "License: MIT (see the file LICENSE); there is no warranty.\n";
    return kExitOk;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (name == "build") {
    return BuildCommand(in, policy, terminals).Execute(rest, out, err);
  }
  if (name == "list") {
    return ListCommand(terminals).Execute(rest, out, err);
  }
  if (name == "verify") {
    return VerifyCommand(in, terminals).Execute(rest, out, err);
  }
  if (name == "extract") {
    return ExtractCommand({}, terminals).Execute(rest, out, err);
  }
  if (name == "diff") {
    return DiffCommand(terminals).Execute(rest, out, err);
  }
  if (name == "cache") {
    return CacheCommand(policy.recordCacheFolder, terminals).Execute(rest, out, err);
  }
  if (name == "watch") {
    return WatchCommand(in, policy, terminals).Execute(rest, out, err);
  }
  // Empty when no name is near enough, and the message then ends after the unknown name.
  const std::optional<std::string> meant = NearestName(
      name,
      {"build", "list", "verify", "extract", "diff", "cache", "watch", "--help", "--version"});
  SayOnError(err, terminals.err, "",
             "unknown command '" + name + "'" + (meant ? "; did you mean '" + *meant + "'?" : ""));
  err << "Try 'tessor-pak --help' for more information.\n";
  return kExitFailure;
}

}  // namespace tessor::cli
