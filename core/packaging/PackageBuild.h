#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/RandomGenerator.h"
#include "core/io/WriteTarget.h"
#include "core/packaging/BuildBytes.h"
#include "core/packaging/BuildHost.h"
#include "core/packaging/BuildOutcome.h"
#include "core/packaging/BuildReport.h"
#include "core/packaging/BuildResources.h"
#include "core/packaging/PathList.h"

namespace tessor {

class CompressAhead;
class EntryDeflater;
class PieceWorkers;
class ItemThread;
class PackageWriter;
class SafeFileWriter;
struct BuildCacheUse;

// The " create pak" command as a job taken one step at a time: the first step asks for the
// package path, writes the header and the first item's record; then each item has a step that
// reads its path from the list and writes its record, and a step that moves the progress; the last
// step puts the package in place, writes the summary and autosaves. Whatever runs the build may do
// anything between two steps: the list and the options are read again at the next one.
//
// An item whose source is large is made on a thread of its own: Step then answers kWait and is
// called again after the wake-up (or any time; it answers kWait until the item is done).
// Nothing a command can change reaches that record, so commands may run meanwhile; they count
// as run right after the item, so what the item reports (a missing file, a failure) goes before
// the lines they add, and a build they start clears it with the rest.
class PackageBuild {
 public:
  enum class Next {
    kStep,  // call Step again
    kWait,  // an item is in progress on its thread; call Step after the wake-up
    kDone,  // Outcome says how it ended
  };

  PackageBuild(const PathList& list, BuildReport& report, BuildHost& host,
               RandomGenerator& generator, BuildResources resources = {});
  PackageBuild(const PackageBuild&) = delete;
  PackageBuild& operator=(const PackageBuild&) = delete;
  // A build dropped before it is done ends as interrupted: the item in progress stops at its next
  // piece, the temporary file goes, and the previous package stays.
  ~PackageBuild();

  // Failures after the package path is chosen end the build with one report line and a kFailed
  // outcome; failures before it (none in ordinary use) pass to the caller. A package path that
  // is one of the list's sources is such a failure (EFCreateError), met before anything is
  // written.
  Next Step();
  // How a stop is told: not at all (the front end is going away, so nobody would read it), or
  // in the report, which then ends with the summary of the items done so far and a line that
  // says the build was stopped and what became of the previous package.
  enum class StopNotice { kSilent, kInReport };
  // Asks the build to stop: the item in progress stops at its next piece and the next Step ends
  // the build as interrupted. May be called from any thread.
  void Stop(StopNotice notice = StopNotice::kSilent) noexcept;
  // Called on the item's thread when it is done, and about every 50 ms while it reads a large
  // source, so that Step can pass the progress on. Set before the first Step.
  void SetWakeUp(std::function<void()> wakeUp) { m_wakeUp = std::move(wakeUp); }

  const BuildOutcome& Outcome() const noexcept { return m_outcome; }

  // Stops every build still alive and drops its temporary file; for exit paths that skip the
  // builds' destructors (exit() called from a library).
  static void AbandonAll() noexcept;

 private:
  // kCheckInputs: the workers still look at the sources of a long list before the first item.
  enum class Phase { kStart, kCheckInputs, kItem, kItemRunning, kProgress, kFinish, kDone };

  void Start();
  // Refuses a source that is the package by the workers' looks once they have all been taken;
  // waits at most wait for them, and does nothing more while they are not all there.
  void CheckInputs(std::chrono::milliseconds wait);
  void CheckInputsByOwnLooks(std::optional<std::uint64_t> revision, std::chrono::milliseconds wait);
  // Once the inputs are checked: the package begins, and the first item is made.
  void BeginItems();
  void StepItem();
  void CollectItem();
  void StepProgress();
  void Finish();
  void EndInterrupted();
  void EndFailed(std::exception_ptr error);
  void Release() noexcept;
  // Starts the workers that make records ahead, when the build has more than one; they tell
  // which sources are readersOf, when given.
  void StartWorkers(std::optional<WriteTarget> readersOf = std::nullopt);
  // Opens the package's temporary file and writes its header.
  void BeginPackage();
  // After the last item: whether a record was copied from a previous package that changed since
  // the build opened it. Drops the previous package either way.
  bool CopiedFromChangedPackage();
  // Drops the package written so far and builds it again from the first item, copying nothing.
  void StartOverWithoutCopying();
  // Offers the workers the items after index in reach that they were not offered with the
  // paths the list holds now; of a long list, only as many as may wait to be looked at.
  void OfferItemsAfter(std::int32_t index);
  void NoteItem(bool present, bool copied);
  // Appends a line of the build, or puts it at the place the item in progress kept.
  void ReportLine(std::string line, std::string file = {}, std::string cause = {});
  void ForgetItemPlace() noexcept;
  // Tells the host how far the build has come in bytes, itemDone of them in the item in
  // progress.
  void TellBytes(std::uint64_t itemDone, bool ended = false);

  const PathList& m_list;
  BuildReport& m_report;
  BuildHost& m_host;
  RandomGenerator& m_generator;
  BuildResources m_resources;
  std::function<void()> m_wakeUp;

  Phase m_phase = Phase::kStart;
  std::optional<WriteTarget> m_checkTarget;  // while the inputs are checked
  // The list the check of the inputs has looked at, and how far it came by its own looks.
  std::optional<std::uint64_t> m_checkedListRevision;
  std::optional<std::int32_t> m_checkedEnd;
  BuildOutcome m_outcome;
  std::optional<std::string> m_packagePath;
  std::int32_t m_itemCount = 0;
  std::int32_t m_index = 0;
  std::string m_entry;   // the current item as the list holds it
  std::string m_source;  // and where its file is looked for, while its step reads it
  std::optional<std::uint64_t> m_offeredRevision;  // of the list at the last offers
  std::string m_offeredFolder;                     // of its relative entries then
  std::int32_t m_offeredEnd = 0;                   // the items before it are offered
  // The report's place for the outcome of the item in progress on its thread.
  std::optional<std::uint64_t> m_itemPlace;
  std::atomic<bool> m_stopRequested{false};
  std::atomic<bool> m_stopInReport{false};
  const std::uint64_t m_serial;
  std::uint64_t m_bytesBefore = 0;            // of the items before the one in progress
  std::uint64_t m_itemSize = 0;               // of the item in progress, as its step looked at it
  std::uint64_t m_itemDone = 0;               // of it, as last told
  bool m_itemLooked = false;                  // m_itemSize is known
  std::optional<std::uint64_t> m_sizedTotal;  // of every item, once the workers sized them all
  std::atomic<std::uint64_t> m_itemBytes{0};
  std::chrono::steady_clock::time_point m_lastWake{};
  // Items reported missing; a build that started over reports each of them once.
  std::vector<bool> m_missingReported;  // by index; sized when the first item is missing
  bool m_itemPresent = false;
  bool m_itemCopied = false;

  // In the order they are made; Release drops them the other way round, so the threads stop
  // before the file they write into is dropped.
  std::unique_ptr<BuildCacheUse> m_cache;
  std::unique_ptr<SafeFileWriter> m_file;
  std::unique_ptr<PackageWriter> m_writer;
  // Deflate the pieces of a source for every thread that makes records; those go first.
  std::unique_ptr<PieceWorkers> m_pieceWorkers;
  std::unique_ptr<EntryDeflater> m_deflater;
  std::unique_ptr<CompressAhead> m_ahead;
  std::unique_ptr<ItemThread> m_itemThread;
};

// Takes every step of build on the calling thread, waiting while an item is in progress: the
// command line's way, where nothing else needs the thread. betweenSteps, when given, runs
// between two steps, where a window would let commands run.
const BuildOutcome& RunBuild(PackageBuild& build,
                             const std::function<void()>& betweenSteps = nullptr);

}  // namespace tessor
