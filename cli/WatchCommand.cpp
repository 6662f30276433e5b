/*
 * Keeps a package up to date by building it once and then again after each settled group of file
 * changes, until a stop signal arrives. Execute prepares what all builds share (the parsed job,
 * password, resources and folder watcher) and then runs a single loop that either builds or waits
 * for folder events. m_watched picks out the events that concern a listed file, and
 * RebuildSchedule decides when those changes have settled. BuildOnce reads the project afresh,
 * renews the watches through ArmWatches before building, and reports through SayBuilt. Failures it
 * catches are reported and the loop goes on; only an interrupted build ends it from inside.
 */
#include "cli/WatchCommand.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "cli/CommandLine.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/OutcomeSentence.h"
#include "cli/PasswordOptions.h"
#include "cli/UsageError.h"
#include "core/base/Errors.h"
#include "core/base/FailureDescription.h"
#include "core/io/StopSignalWatcher.h"
#include "core/settings/PasswordFile.h"
#include "project/PackedPaths.h"
#include "project/ProjectEntries.h"
#include "project/ProjectFile.h"

namespace tessor::cli {

// The default of 200 and the limit of 60000 are written again in Execute and ParseSettle; a change
// to one must be made in both places.
const char* const WatchCommand::kHelp =
    "Usage: tessor-pak watch PROJECT.tpk -o PACKAGE.tedf [OPTION]...\n"
    "Build a package as 'tessor-pak build' does, then build it again whenever the project\n"
    "file, the password file or a listed file changes, until Ctrl-C (or SIGTERM, SIGHUP).\n"
    "\n"
    "  -o, --output PACKAGE   write the package here, as for build\n"
    "      --settle MS        build once nothing has changed for MS milliseconds (0 to\n"
    "                         60000; default 200), so a save of many files builds once\n"
    "  -h, --help             show this help and exit\n"
    "\n"
    "These mean what they mean for build ('tessor-pak build --help'): --use-password,\n"
    "--use-crypt, --password-file F (read again for each build), --password-stdin (read\n"
    "once, at the start), --jobs N, --compressor C, --seed N, --no-cache, --strict,\n"
    "--depfile FILE. SOURCE_DATE_EPOCH seeds the builds as it does a build's.\n"
    "\n"
    "The folder of every listed file is watched, a missing one's nearest existing folder\n"
    "too, so a file that appears is built in. An edit of the project reads its list again.\n"
    "A change during a build gives one more build after it. Rebuilds copy the records of\n"
    "unchanged files from the package they replace (the record cache), so they cost about\n"
    "what changed.\n"
    "\n"
    "Each build says on standard error when it ended, what changed, and how it went:\n"
    "  tessor-pak watch: [10:21:07] assets/a.png changed: package written, 4 of 5 records\n"
    "  copied (0.08 s)\n"
    "A failed build, or a project that no longer reads, leaves the previous package as it\n"
    "was, and the watch goes on.\n"
    "\n"
    "Exit status: 0 stopped by a signal (the build in progress, if any, stopped and its\n"
    "temporary file removed), 2 wrong arguments or nothing to watch with.\n";

namespace {

// The longest the loop sleeps before it looks at the stop signal again, so that a signal which
// does not itself end the wait is still noticed within about a tenth of a second.
constexpr auto kLongestWait = std::chrono::milliseconds(100);

// from_chars takes neither a sign nor leading blanks for an unsigned value and reports overflow as
// an error. Comparing end with the end of the text refuses trailing characters: "200ms" stops at
// the m and is rejected, "60000" passes and "60001" does not.
std::chrono::milliseconds ParseSettle(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 60000) {
    throw UsageError("--settle needs a whole number of milliseconds from 0 to 60000, not '" + text +
                     "'");
  }
  return std::chrono::milliseconds(value);
}

// The question marks stay when the time cannot be converted, so a report line keeps its shape.
// HH:MM:SS takes eight characters and a terminator, well within the buffer.
std::string LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  struct tm local {};
  char text[16] = "??:??:??";
  if (::localtime_r(&now, &local) != nullptr) {
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
  }
  return text;
}

// "assets/a.png changed", "assets/a.png and 2 more changed", "first build".
std::string WhatChanged(const std::vector<std::string>& changes) {
  // Execute passes an empty list for the build at the start; the test also guards front() below.
  if (changes.empty()) {
    return "first build";
  }
  return changes.front() +
         (changes.size() == 1 ? "" : " and " + std::to_string(changes.size() - 1) + " more") +
         " changed";
}

// For --strict builds that were refused. With two of five entries refused the text reads
// "--strict: 2 of 5 files missing or unreadable (entry 1 missing: a.png, entry 4 ...", where the
// second shows its reason in place of "missing".
std::string RefusedInWords(const std::vector<UnusableEntry>& refused, std::int32_t itemCount) {
  std::string entries;
  for (const UnusableEntry& entry : refused) {
    entries += (entries.empty() ? "" : ", ") + std::string("entry ") + std::to_string(entry.row) +
               " " + (entry.missing ? "missing" : entry.reason) + ": " + entry.entry;
  }
  return "--strict: " + std::to_string(refused.size()) + " of " + std::to_string(itemCount) +
         " files missing or unreadable (" + entries + "); nothing written";
}

// Starts from the common outcome sentence and shortens it to "package written" only when the build
// completed with nothing missing, so missing files are not glossed over.
std::string CompletedInWords(const BuildJobResult& result, std::int32_t itemCount) {
  const BuildOutcome& outcome = result.outcome;
  std::string words = OutcomeSentence(outcome, itemCount);
  if (outcome.kind == BuildOutcome::Kind::kCompleted && outcome.missingItems == 0) {
    words = "package written";
  }
  if (outcome.kind == BuildOutcome::Kind::kCompleted) {
    // Missing items have no record to copy and are left out of the total: 5 items with 1 missing
    // and 3 copied give "3 of 4 records copied".
    words += ", " + std::to_string(outcome.recordsCopied) + " of " +
             std::to_string(itemCount - outcome.missingItems) + " records copied";
  }
  // Added to the outcome rather than replacing it, since the dependency file's failure does not
  // undo what the build did before it.
  if (!result.depfileFailure.empty()) {
    words += "; then failed: " + result.depfileFailure;
  }
  return words;
}

}  // namespace

// Each function left empty gets the process's own source: the signal watcher, the environment or
// the real folder watcher. None of them is called here; Execute asks for the variable and makes
// the watcher when it runs.
WatchCommand::WatchCommand(std::istream& in, ProgramPolicy policy, Terminals terminals,
                           std::function<int()> stopSignal,
                           std::function<const char*()> sourceDateEpoch,
                           std::function<std::unique_ptr<FolderWatcher>()> makeWatcher)
    : m_in(in),
      m_policy(std::move(policy)),
      m_terminals(std::move(terminals)),
      m_stopSignal(stopSignal ? std::move(stopSignal) : StopSignalWatcher::Received),
      m_sourceDateEpoch(
          sourceDateEpoch
              ? std::move(sourceDateEpoch)
              : [] { return static_cast<const char*>(std::getenv("SOURCE_DATE_EPOCH")); }),
      m_makeWatcher(makeWatcher ? std::move(makeWatcher) : MakeFolderWatcher) {}

int WatchCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
  ArgumentParser parser(WithBuildJobOptions({{"settle", 0, true}, {"help", 'h', false}}));
  std::chrono::milliseconds settle(200);
  // Besides checking, this fills m_job and settle, which the rest of Execute depends on.
  // ReadBuildJob has to come first because the test for "-" looks at the project it found.
  // Standard input has no folder to watch and cannot be read again for a later build.
  const auto checkRules = [&] {
    m_job = ReadBuildJob(parser, m_sourceDateEpoch());
    if (m_job.project == "-") {
      throw UsageError("watch needs a project file to watch, not standard input");
    }
    if (parser.Has("settle")) {
      settle = ParseSettle(*parser.Value("settle"));
    }
  };
  if (const auto stop = ParseCommandLine(parser, args, {"watch", kHelp, "project file"}, out, err,
                                         m_terminals.err, checkRules)) {
    return *stop;
  }
  // A package written over one of its own inputs would destroy that input, and where the input is
  // watched, the write would count as a change as well. The dependency file is held to the same
  // rule below.
  if (const std::optional<std::string> input = InputThatIsTheOutput(m_job)) {
    SayOnError(err, m_terminals.err, "watch",
               "cannot write the package to " + m_job.settings.packagePath + ": it is " + *input);
    return kExitFailure;
  }
  if (const std::optional<std::string> input = InputThatIsTheDependencyFile(m_job)) {
    SayOnError(err, m_terminals.err, "watch",
               "cannot write the dependency file to " + *m_job.depfile + ": it is " + *input);
    return kExitFailure;
  }
  try {
    GivenPassword given = ReadGivenPassword(parser, m_in, m_terminals.in, err, m_stopSignal);
    if (given.interrupted) {
      return kExitStoppedBySignal + m_stopSignal();
    }
    // A typed or piped password is kept for the whole run, as its source cannot be read twice. One
    // from a password file is replaced at the start of each build in BuildOnce.
    m_job.settings.password = given.text ? std::move(*given.text) : m_policy.DefaultPassword();
    // Made once and handed to every build, so they outlive a single one.
    m_resources = BuildResourcesFor(m_policy, m_job.choices);
    m_watcher = m_makeWatcher();
  } catch (const Exception& failure) {
    return InputFailure(err, m_terminals.err, "watch", {}, failure);
  }

  RebuildSchedule schedule(settle);
  // The first build at once; then one each time the changes settle.
  bool watching = BuildOnce({}, err);
  // watching turns false only when BuildOnce reports an interrupted build. A signal that arrives
  // between builds is caught by the second test.
  while (watching && m_stopSignal() == 0) {
    const auto now = RebuildSchedule::Clock::now();
    if (schedule.BuildDue(now)) {
      // Takes the names gathered so far for the report. StartBuild and EndBuild enclose the build
      // so that the schedule knows one is running; EndBuild is called even if the build was
      // interrupted.
      const std::vector<std::string> changes = schedule.StartBuild();
      watching = BuildOnce(changes, err);
      schedule.EndBuild();
      continue;
    }
    const std::optional<RebuildSchedule::Clock::duration> left = schedule.TimeUntilDue(now);
    // Rounded up, because a remainder of 0.4 ms cut down to 0 would make the loop spin without
    // sleeping until the build is due. With 170 ms left the wait is 100 ms at most, and the next
    // round works out the rest. With nothing due the full 100 ms is used.
    const auto wait =
        left ? std::min(kLongestWait, std::chrono::ceil<std::chrono::milliseconds>(*left))
             : kLongestWait;
    for (const FolderEvent& event : m_watcher->Wait(wait)) {
      // A watched folder also reports files that are not in the project, and those give no name
      // here. m_watched is set by now, as the first BuildOnce armed the watches on either of its
      // paths.
      if (const std::optional<std::string> file = m_watched->Concerned(event)) {
        // The clock is read again because Wait may have used up to 100 ms since now was taken.
        schedule.Changed(*file, RebuildSchedule::Clock::now());
      }
    }
  }
  // A stop signal is the normal end of a watch, so the status is kExitOk, unlike a signal at the
  // password prompt, which adds its number to kExitStoppedBySignal.
  SayOnError(err, m_terminals.err, "watch", "stopped; " + m_job.settings.packagePath + " kept");
  return kExitOk;
}

// Returns whether to go on watching, not whether the build succeeded: unreadable input, a failed
// build and a refused one all return true, and only an interruption returns false.
bool WatchCommand::BuildOnce(const std::vector<std::string>& changes, std::ostream& err) {
  const auto began = std::chrono::steady_clock::now();
  const std::string what = WhatChanged(changes);
  PackedPaths list;
  // Names the file being read for the shared catch below; it must change before the password file
  // is read, or the message would blame the project.
  const char* reading = "the project";
  try {
    list = PackedPaths::FromProjectText(ReadProjectFileText(m_job.project));
    // Watched like the project, so an edit of it is what the next package is built with.
    if (m_job.passwordFile) {
      reading = "the password file";
      m_job.settings.password = ReadPasswordFile(*m_job.passwordFile);
    }
  } catch (const Exception& failure) {
    // The project and whatever was watched before stay watched, so the fix is seen.
    ArmWatches(m_files.empty() ? std::vector<std::string>{m_job.project} : m_files, err);
    SayBuilt(what,
             std::string(reading) + " cannot be read: " +
                 MessageWithSystemText(DescribeFailure(std::make_exception_ptr(failure))) +
                 "; nothing written, watching it for a fix",
             began, err);
    return true;
  }
  // Rebuilt from the list just read, so entries added to the project are watched from this build
  // on and removed ones are dropped.
  std::vector<std::string> files = {m_job.project};
  if (m_job.passwordFile) {
    files.push_back(*m_job.passwordFile);
  }
  for (std::string& file : EntryFiles(list.Paths(), m_job.settings.sourceFolder)) {
    files.push_back(std::move(file));
  }
  // Armed before the build reads anything, so no change after this read goes unseen.
  ArmWatches(files, err);
  // Lets the running build ask for itself whether to stop, since the loop in Execute cannot look
  // at the signal until the build returns.
  const auto interrupted = [this] { return m_stopSignal() != 0; };
  BuildJobResult result;
  try {
    result = RunBuildJob(m_job, list, m_resources,
                         {m_policy.dataFolder, nullptr, interrupted, err, m_terminals.err});
  } catch (const Exception& failure) {
    SayBuilt(what,
             "failed: " + MessageWithSystemText(DescribeFailure(std::make_exception_ptr(failure))) +
                 "; nothing written",
             began, err);
    return true;
  }
  // Handled before the other outcomes because it has no result to describe and must end the loop;
  // Execute then adds its own "stopped" line.
  if (result.outcome.kind == BuildOutcome::Kind::kInterrupted) {
    SayOnError(err, m_terminals.err, "watch",
               "build interrupted; " + m_job.settings.packagePath + " left as it was");
    return false;
  }
  SayBuilt(what,
           result.refused.empty() ? CompletedInWords(result, list.Count())
                                  : RefusedInWords(result.refused, list.Count()),
           began, err);
  return true;
}

// Replaces the set of watched files and hands the watcher the folders that follow from it. Called
// on every build, also when the project could not be read, so m_watched and m_files are set from
// the first build on.
void WatchCommand::ArmWatches(const std::vector<std::string>& files, std::ostream& err) {
  // Looked at again each time: a folder made or removed since moves the watch.
  m_watched.emplace(files);
  if (&files != &m_files) {
    m_files = files;
  }
  for (const FolderEvent& refused : m_watcher->Watch(m_watched->Folders())) {
    // insert reports true only for a folder not yet in the set, so the warning appears once per
    // folder and run although each build asks for the watch again.
    if (m_unwatchable.insert(refused.folder).second) {
      SayOnError(err, m_terminals.err, "watch",
                 "warning: cannot watch " + refused.folder + ": " + refused.name +
                     "; changes there go unseen");
    }
  }
}

void WatchCommand::SayBuilt(const std::string& what, const std::string& outcome,
                            std::chrono::steady_clock::time_point began, std::ostream& err) const {
  // Measured on the steady clock, so setting the system time during a build cannot distort it. It
  // runs from the start of BuildOnce and includes reading the project and arming the watches;
  // 0.084 seconds is shown as 0.08.
  const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", took.count());
  SayOnError(err, m_terminals.err, "watch",
             "[" + LocalTimeNow() + "] " + what + ": " + outcome + " (" + seconds + " s)");
  // The loop may now wait a long time with nothing more to write, so the line is pushed out at
  // once.
  err.flush();
}

}  // namespace tessor::cli
