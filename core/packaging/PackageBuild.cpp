#include "core/packaging/PackageBuild.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ahead/CompressAhead.h"
#include "core/base/AbsolutePath.h"
#include "core/base/Errors.h"
#include "core/base/FailureDescription.h"
#include "core/format/EntryDeflater.h"
#include "core/format/PackageWriter.h"
#include "core/format/PieceWorkers.h"
#include "core/io/SafeFileWriter.h"
#include "core/io/WriteTarget.h"
#include "core/packaging/BuildCacheUse.h"
#include "core/packaging/ItemRecord.h"
#include "core/packaging/ItemThread.h"
#include "core/source/SourcePath.h"

namespace tessor {
namespace {

// Thrown between pieces of an item once the build is asked to stop.
struct BuildStopped {};

std::uint64_t NextBuildSerial() noexcept {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

constexpr auto kWakeInterval = std::chrono::milliseconds(50);

// A list this long is checked within the step that starts the build, as the workers look at its
// sources in a fraction of a second; a longer one is checked in steps that wait at most
// kInputsWait each, so a window stays responsive meanwhile.
constexpr std::int32_t kInputsCheckedAtOnce = 65'536;
constexpr auto kInputsWait = std::chrono::milliseconds(20);
// How many items of such a list wait to be looked at by the workers at most.
constexpr std::size_t kOfferedUnlookedAtOnce = 16'384;

// Every build alive, so that an exit which skips their destructors can still stop their threads
// and drop their temporary files (AbandonBuildsAtExit). Never destroyed: exit handlers may run
// after static objects are gone.
struct LiveBuilds {
  std::mutex mutex;
  std::set<PackageBuild*> builds;
};

LiveBuilds& Live() {
  static LiveBuilds* const live = new LiveBuilds;
  return *live;
}

// Waits until the clock that stamps files has moved past time, so that anything written to the
// package from now on gets a later modification time than the one its cache records: an edit
// that keeps the size and fell into the same tick as the build's last write could not be seen
// otherwise. One tick is a few milliseconds; false when it takes far longer (a time stamp in the
// future, as a remote file system with another clock can give).
bool WaitForClockToPass(const struct timespec& time) {
  const auto passed = [&time] {
    struct timespec now {};
    return ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
           (now.tv_sec > time.tv_sec || (now.tv_sec == time.tv_sec && now.tv_nsec > time.tv_nsec));
  };
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (passed()) {
      return true;
    }
    const struct timespec pause { 0, 1'000'000 };
    ::nanosleep(&pause, nullptr);
  }
  return passed();
}

bool IsWriteFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EWriteError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// A package written over one of its own sources would destroy that source, and reading it would
// meet the package's lock; written over the project the list came from, it would leave the user
// with neither. The clash is refused before anything is written, so the previous package and
// every input stay as they are.
void RefuseOtherInputsThatAreThePackage(const WriteTarget& target, const std::string& packagePath,
                                        const std::vector<BuildInput>& otherInputs) {
  for (const BuildInput& input : otherInputs) {
    if (!input.path.empty() && target.IsReadBy(input.path)) {
      // Named when spelled otherwise than the package (a link, another path to it).
      const bool sameSpelling =
          LexicallyAbsolutePath(input.path) == LexicallyAbsolutePath(packagePath);
      throw CannotCreateFile(
          packagePath, "It is " + input.role + (sameSpelling ? "" : " \"" + input.path + "\""));
    }
  }
}

// The same for the entries from .. to - 1 of the list (those it holds): the sources the workers
// have looked at are judged by their looks, any other is looked at here.
void RefuseEntriesThatAreThePackage(const PathList& list, const WriteTarget& target,
                                    const std::string& packagePath, const std::string& sourceFolder,
                                    const std::vector<CompressAhead::TargetRead>& reads,
                                    std::int32_t from, std::int32_t to) {
  const std::int32_t end = std::min(to, list.Count());
  for (std::int32_t i = from; i < end; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const CompressAhead::TargetRead read =
        index < reads.size() ? reads[index] : CompressAhead::TargetRead::kUnknown;
    if (read == CompressAhead::TargetRead::kNo) {
      continue;
    }
    const std::string entry = list.PathAt(i);
    if (read == CompressAhead::TargetRead::kYes ||
        target.IsReadBy(SourcePathOf(entry, sourceFolder))) {
      throw CannotCreateFile(packagePath, "Entry " + std::to_string(i + 1) + " of the list, \"" +
                                              entry + "\", is the package being built");
    }
  }
}

// Writes the cache that lets the next build copy this one's records; the build does not fail
// when it cannot, the host only hears why.
void StoreCache(const std::string& packagePath, std::uint64_t packageSize, BuildCacheUse& cache,
                Compressor compressor, BuildHost& host) {
  const std::string cacheFile = cache.folder.FileFor(packagePath);
  try {
    // Taken after the rename, so the cache describes the file now in place. A file of another
    // size is not the one just written: it was replaced at once, and nothing may be copied from
    // it on the strength of this build's records.
    struct stat info {};
    if (::stat(packagePath.c_str(), &info) != 0) {
      throw CannotOpenFile(packagePath, errno);
    }
    if (!S_ISREG(info.st_mode)) {
      return;  // a device keeps nothing to copy from
    }
    if (static_cast<std::uint64_t>(info.st_size) != packageSize) {
      throw EFOpenError("The package \"" + LexicallyAbsolutePath(packagePath) +
                        "\" was replaced as soon as it was written");
    }
    if (!WaitForClockToPass(info.st_mtim)) {
      throw EFOpenError("The package \"" + LexicallyAbsolutePath(packagePath) +
                        "\" has a modification time in the future");
    }
    cache.folder.Store(RecordCache(LexicallyAbsolutePath(packagePath), SourceIdentity::Of(info),
                                   std::move(cache.written), compressor));
  } catch (const std::exception&) {
    // The cache of the previous package no longer describes anything; best not to leave it.
    ::unlink(cacheFile.c_str());
    host.CacheNotWritten(FailureInWords(DescribeFailure(std::current_exception())));
  }
}

// Whether the item's source is worth a thread of its own: large, or not a plain file (a FIFO
// or a device may keep a read waiting).
bool IsLongItem(const ItemLook& look, std::uint64_t inlineItemBytes) {
  return look.there && (!S_ISREG(look.info.st_mode) ||
                        static_cast<std::uint64_t>(look.info.st_size) > inlineItemBytes);
}

}  // namespace

PackageBuild::PackageBuild(const PathList& list, BuildReport& report, BuildHost& host,
                           RandomGenerator& generator, BuildResources resources)
    : m_list(list),
      m_report(report),
      m_host(host),
      m_generator(generator),
      m_resources(std::move(resources)),
      m_serial(NextBuildSerial()) {
  // From here on the compressor carries the limit, wherever it decides how a source is
  // compressed and whichever cache it is compared with.
  m_resources.compressor =
      m_resources.compressor.WithLargestWholeSource(m_resources.largestWholeSource);
  LiveBuilds& live = Live();
  const std::lock_guard lock(live.mutex);
  live.builds.insert(this);
}

PackageBuild::~PackageBuild() {
  Release();
  ForgetItemPlace();
  LiveBuilds& live = Live();
  const std::lock_guard lock(live.mutex);
  live.builds.erase(this);
}

void PackageBuild::AbandonAll() noexcept {
  LiveBuilds& live = Live();
  const std::lock_guard lock(live.mutex);
  for (PackageBuild* build : live.builds) {
    build->Release();
  }
}

void PackageBuild::Stop(StopNotice notice) noexcept {
  if (notice == StopNotice::kInReport) {
    m_stopInReport = true;  // before the request, so the step that sees it sees this too
  }
  m_stopRequested = true;
}

void PackageBuild::Release() noexcept {
  m_stopRequested = true;
  m_itemThread.reset();  // waits for the item in progress to notice
  m_ahead.reset();
  m_deflater.reset();
  m_pieceWorkers.reset();
  m_writer.reset();
  if (m_file && m_file->TargetChanged()) {
    m_outcome.previousPackageChanged = true;
  }
  m_file.reset();  // drops the temporary file unless the package was put in place
  m_cache.reset();
}

PackageBuild::Next PackageBuild::Step() {
  if (m_phase == Phase::kStart) {
    Start();
  } else {
    try {
      switch (m_phase) {
        case Phase::kCheckInputs:
          CheckInputs(kInputsWait);
          break;
        case Phase::kItem:
          StepItem();
          break;
        case Phase::kItemRunning:
          CollectItem();
          break;
        case Phase::kProgress:
          StepProgress();
          break;
        case Phase::kFinish:
          Finish();
          break;
        case Phase::kStart:
        case Phase::kDone:
          break;
      }
    } catch (...) {
      EndFailed(std::current_exception());
    }
  }
  switch (m_phase) {
    case Phase::kDone:
      return Next::kDone;
    case Phase::kItemRunning:
      return Next::kWait;
    default:
      return Next::kStep;
  }
}

void PackageBuild::Start() {
  m_report.ClearReport();
  if (m_list.Count() == 0) {
    m_report.AppendEmptyListLines();
    m_phase = Phase::kDone;
    return;
  }
  m_packagePath = m_host.ChoosePackagePath();
  if (!m_packagePath) {
    m_outcome.kind = BuildOutcome::Kind::kCancelled;
    m_phase = Phase::kDone;
    return;
  }
  try {
    m_itemCount = m_list.Count();
    // Opened before the writer takes the path, which may empty a file it must write in place.
    if (m_resources.recordCacheFolder) {
      m_cache.reset(new BuildCacheUse{CacheFolder(*m_resources.recordCacheFolder), nullptr, {}});
      const CacheLoad load = m_cache->folder.Read(*m_packagePath, m_resources.compressor);
      if (!load.problem.empty()) {
        m_host.CacheNotRead(load.problem);
      }
      if (load.cache) {
        m_cache->previous = PreviousPackage::Open(*load.cache, *m_packagePath);
      }
    }
    // The workers start on the list while this thread looks at every source below; a build
    // refused there only drops what they made.
    m_checkTarget.emplace(*m_packagePath);
    RefuseOtherInputsThatAreThePackage(*m_checkTarget, *m_packagePath, m_host.OtherInputs());
    m_checkedListRevision = m_list.Revision();
    StartWorkers(m_checkTarget);
    if (m_itemCount > kInputsCheckedAtOnce && m_checkedListRevision) {
      m_phase = Phase::kCheckInputs;
      return;
    }
    RefuseEntriesThatAreThePackage(
        m_list, *m_checkTarget, *m_packagePath, m_host.SourceFolder(),
        m_ahead ? m_ahead->TargetReadsOnceSized() : std::vector<CompressAhead::TargetRead>{}, 0,
        m_list.Count());
    m_checkTarget.reset();
    // The first item belongs to the step that chose the package: nothing runs in between.
    BeginItems();
  } catch (...) {
    EndFailed(std::current_exception());
  }
}

void PackageBuild::CheckInputs(std::chrono::milliseconds wait) {
  if (m_stopRequested || m_host.InterruptRequested()) {
    EndInterrupted();
    return;
  }
  const std::optional<std::uint64_t> revision = m_list.Revision();
  if (!m_ahead || m_checkedEnd || revision != m_checkedListRevision) {
    CheckInputsByOwnLooks(revision, wait);
    return;
  }
  if (m_offeredEnd < m_itemCount) {
    m_ahead->WaitForUnsizedBelow(kOfferedUnlookedAtOnce / 2, wait);
    OfferItemsAfter(-1);
    return;  // the next step offers more, or asks for the looks
  }
  const std::optional<std::vector<CompressAhead::TargetRead>> reads =
      m_ahead->TargetReadsOnceSized(wait);
  if (!reads) {
    return;  // the next step waits again
  }
  RefuseEntriesThatAreThePackage(m_list, *m_checkTarget, *m_packagePath, m_host.SourceFolder(),
                                 *reads, 0, m_list.Count());
  m_checkTarget.reset();
  // The first item belongs to the step that checked the inputs: nothing runs in between.
  BeginItems();
}

void PackageBuild::CheckInputsByOwnLooks(std::optional<std::uint64_t> revision,
                                         std::chrono::milliseconds wait) {
  // No workers, or the list changed since they looked: the sources are looked at here, a part
  // in each step, from the first again whenever the list changes.
  if (!m_checkedEnd || revision != m_checkedListRevision) {
    m_checkedEnd = 0;
    m_checkedListRevision = revision;
  }
  const std::int32_t count = m_list.Count();
  const auto until = std::chrono::steady_clock::now() + wait;
  constexpr std::int32_t kEntriesBetweenClockLooks = 1024;
  while (*m_checkedEnd < count) {
    const std::int32_t next = std::min(count, *m_checkedEnd + kEntriesBetweenClockLooks);
    RefuseEntriesThatAreThePackage(m_list, *m_checkTarget, *m_packagePath, m_host.SourceFolder(),
                                   {}, *m_checkedEnd, next);
    m_checkedEnd = next;
    if (revision && std::chrono::steady_clock::now() >= until) {
      break;
    }
  }
  if (*m_checkedEnd < count) {
    return;
  }
  m_checkTarget.reset();
  BeginItems();
}

void PackageBuild::BeginItems() {
  BeginPackage();
  m_host.SetProgressMaximum(m_itemCount - 1);
  m_phase = Phase::kItem;
  StepItem();
}

void PackageBuild::StartWorkers(std::optional<WriteTarget> readersOf) {
  if (m_resources.workers <= 1) {
    return;
  }
  if (!m_pieceWorkers) {
    // The thread that hands pieces in deflates them too: one worker fewer keeps the cores
    // busy without more threads than the build was given.
    m_pieceWorkers = std::make_unique<PieceWorkers>(m_resources.workers - 1);
  }
  m_ahead = std::make_unique<CompressAhead>(
      m_resources.workers, m_resources.aheadBudgetBytes, m_cache != nullptr,
      m_cache ? m_cache->previous.get() : nullptr, m_resources.compressor, *m_packagePath,
      m_pieceWorkers.get(), std::move(readersOf));
  OfferItemsAfter(-1);
}

void PackageBuild::BeginPackage() {
  m_generator.Reseed();
  m_file = std::make_unique<SafeFileWriter>(*m_packagePath, m_resources.spareFolder);
  if (m_file->TargetChanged() && m_cache && m_cache->previous) {
    // Written in place, the previous package is being emptied: this look marks it changed, so
    // nothing more is copied from it.
    m_cache->previous->Unchanged();
  }
  m_writer = std::make_unique<PackageWriter>(*m_file);
  HeaderOptions options;
  options.usePassword = m_host.UsePassword();
  options.password = m_host.PasswordText();
  options.useCryptography = m_host.UseCryptography();
  options.itemCount = m_itemCount;
  m_writer->WriteHeader(options, m_generator);
}

bool PackageBuild::CopiedFromChangedPackage() {
  if (!m_cache || !m_cache->previous) {
    return false;
  }
  // Every copy is over: the previous package was read only between its look at the start and
  // this one. The same device, inode, size and modification time mean it did not change in
  // between, so every copied record holds the bytes its cache describes.
  const bool changed = !m_cache->previous->Unchanged();
  m_cache->previous.reset();
  return changed && m_outcome.recordsCopied > 0;
}

void PackageBuild::StartOverWithoutCopying() {
  // Nothing reads the previous package any more (CopiedFromChangedPackage dropped it), so the
  // workers made from here on deflate every source.
  m_writer.reset();
  m_file.reset();  // drops the temporary file
  m_cache->written.clear();
  m_outcome.missingItems = 0;
  m_outcome.recordsCopied = 0;
  m_index = 0;
  m_bytesBefore = 0;
  m_sizedTotal.reset();
  m_offeredRevision.reset();
  m_offeredFolder.clear();
  m_offeredEnd = 0;
  StartWorkers();
  BeginPackage();
  m_phase = Phase::kItem;
}

void PackageBuild::StepItem() {
  if (m_stopRequested || m_host.InterruptRequested()) {
    EndInterrupted();
    return;
  }
  // The report names the entry as the list holds it; the file is looked for where the host says
  // relative entries live.
  m_entry = m_list.PathAt(m_index);
  m_source = SourcePathOf(m_entry, m_host.SourceFolder());
  const ItemLook look = LookAtItem(m_source);
  m_itemSize = look.there && S_ISREG(look.info.st_mode) && look.info.st_size > 0
                   ? static_cast<std::uint64_t>(look.info.st_size)
                   : 0;
  m_itemDone = 0;
  m_itemLooked = true;
  TellBytes(0);
  if (!IsLongItem(look, m_resources.inlineItemBytes)) {
    ItemRecordTools tools{*m_writer,           *m_file,       m_deflater,
                          m_ahead.get(),       m_cache.get(), m_resources.compressor,
                          m_pieceWorkers.get()};
    const ItemPacing pacing{[this](std::uint64_t bytes) {
                              m_host.ItemBytesRead(bytes);
                              TellBytes(bytes);
                              if (m_stopRequested) {
                                throw BuildStopped{};
                              }
                            },
                            [this] {
                              if (m_stopRequested) {
                                throw BuildStopped{};
                              }
                            }};
    try {
      const ItemRecordKind kind = WriteItemRecord(tools, m_index, m_source, look, pacing);
      NoteItem(kind != ItemRecordKind::kMissing, kind == ItemRecordKind::kCopied);
    } catch (const BuildStopped&) {
      EndInterrupted();
    }
    return;
  }
  if (!m_itemThread) {
    m_itemThread = std::make_unique<ItemThread>();
  }
  m_itemBytes = 0;
  // Commands run while the item is made, and what they report comes after its outcome.
  m_itemPlace = m_report.Keep();
  m_lastWake = m_resources.clock ? m_resources.clock() : std::chrono::steady_clock::now();
  m_phase = Phase::kItemRunning;
  m_itemThread->Start(
      [this, index = m_index, source = m_source, look] {
        const auto betweenPieces = [this] {
          if (m_stopRequested) {
            throw BuildStopped{};
          }
          const auto now =
              m_resources.clock ? m_resources.clock() : std::chrono::steady_clock::now();
          if (now - m_lastWake >= kWakeInterval) {
            m_lastWake = now;
            if (m_wakeUp) {
              m_wakeUp();
            }
          }
        };
        const ItemPacing pacing{[this, betweenPieces](std::uint64_t bytes) {
                                  m_itemBytes = bytes;
                                  betweenPieces();
                                },
                                betweenPieces};
        ItemRecordTools tools{*m_writer,           *m_file,       m_deflater,
                              m_ahead.get(),       m_cache.get(), m_resources.compressor,
                              m_pieceWorkers.get()};
        const ItemRecordKind kind = WriteItemRecord(tools, index, source, look, pacing);
        m_itemPresent = kind != ItemRecordKind::kMissing;
        m_itemCopied = kind == ItemRecordKind::kCopied;
      },
      [this] {
        if (m_wakeUp) {
          m_wakeUp();
        }
      });
}

void PackageBuild::CollectItem() {
  if (m_host.InterruptRequested()) {
    m_stopRequested = true;
  }
  if (!m_itemThread->Finished()) {
    m_host.ItemBytesRead(m_itemBytes);
    TellBytes(m_itemBytes);
    return;
  }
  try {
    m_itemThread->Collect();
  } catch (const BuildStopped&) {
    EndInterrupted();
    return;
  }
  m_itemDone = m_itemBytes;
  NoteItem(m_itemPresent, m_itemCopied);
}

void PackageBuild::ReportLine(std::string line, std::string file, std::string cause) {
  if (const std::optional<std::uint64_t> place = std::exchange(m_itemPlace, std::nullopt)) {
    m_report.Fill(*place, std::move(line), std::move(file), std::move(cause));
  } else {
    m_report.AppendLine(std::move(line), std::move(file), std::move(cause));
  }
}

void PackageBuild::ForgetItemPlace() noexcept {
  if (const std::optional<std::uint64_t> place = std::exchange(m_itemPlace, std::nullopt)) {
    m_report.Forget(*place);
  }
}

void PackageBuild::NoteItem(bool present, bool copied) {
  if (!present) {
    ++m_outcome.missingItems;
    if (m_resources.missingItemsFail) {
      // Thrown from the item's step, so the failure path drops the package being written.
      throw EFOpenError("Cannot open file \"" + LexicallyAbsolutePath(m_source) + "\". Entry " +
                        std::to_string(m_index + 1) + " of the list, \"" + m_entry +
                        "\", is missing");
    }
    // Told once: an item missing when the build started over was reported the first time.
    if (m_missingReported.empty()) {
      m_missingReported.resize(static_cast<std::size_t>(m_itemCount), false);
    }
    if (!m_missingReported[static_cast<std::size_t>(m_index)]) {
      m_missingReported[static_cast<std::size_t>(m_index)] = true;
      ReportLine(m_entry);
    }
  }
  ForgetItemPlace();
  // A source that is no plain file counts what was read of it.
  m_bytesBefore += present ? std::max(m_itemSize, m_itemDone) : 0;
  m_itemSize = 0;
  m_itemDone = 0;
  m_itemLooked = false;
  m_outcome.recordsCopied += copied ? 1 : 0;
  m_source.clear();
  m_phase = Phase::kProgress;
}

void PackageBuild::StepProgress() {
  m_host.SetProgress(m_index);
  ++m_index;
  if (m_ahead) {
    OfferItemsAfter(m_index - 1);
  }
  m_phase = m_index < m_itemCount ? Phase::kItem : Phase::kFinish;
}

void PackageBuild::OfferItemsAfter(std::int32_t index) {
  // Read on this thread, as the list may change between steps; an item whose path changes by
  // its step is simply done again there.
  const std::optional<std::uint64_t> revision = m_list.Revision();
  const std::string folder = m_host.SourceFolder();
  // In 64 bits: the reach may be the whole range of an int32.
  const std::int64_t reach = std::int64_t{index} + 1 + m_resources.lookAheadItems;
  const auto end =
      static_cast<std::int32_t>(std::min<std::int64_t>({m_itemCount, m_list.Count(), reach}));
  std::int32_t first = index + 1;
  if (revision && revision == m_offeredRevision && folder == m_offeredFolder) {
    // The rounds before offered the items up to m_offeredEnd with the paths the list still
    // holds.
    first = std::max(first, m_offeredEnd);
  }
  // A long list is offered a few rounds at a time, as the workers get through looking at them:
  // an item waiting to be looked at holds its path and its place in the plan.
  std::int32_t last = end;
  if (m_itemCount > kInputsCheckedAtOnce) {
    const std::size_t waiting = m_ahead->UnsizedCount();
    const std::size_t room =
        waiting < kOfferedUnlookedAtOnce ? kOfferedUnlookedAtOnce - waiting : 0;
    last = static_cast<std::int32_t>(
        std::min<std::int64_t>(end, std::int64_t{first} + static_cast<std::int64_t>(room)));
  }
  // In rounds, so a long list is not held twice over in paths.
  constexpr std::int32_t kOfferRound = 4096;
  std::vector<std::string> paths;
  for (std::int32_t round = first; round < last; round += std::min(kOfferRound, last - round)) {
    const std::int32_t roundEnd = round + std::min(kOfferRound, last - round);
    paths.clear();
    for (std::int32_t j = round; j < roundEnd; ++j) {
      paths.push_back(SourcePathOf(m_list.PathAt(j), folder));
    }
    m_ahead->Offer(round, paths);
  }
  m_offeredEnd = std::max(first, last);
  m_offeredRevision = revision;
  m_offeredFolder = folder;
}

void PackageBuild::Finish() {
  if (m_stopRequested || m_host.InterruptRequested()) {
    EndInterrupted();
    return;
  }
  m_itemThread.reset();
  m_ahead.reset();
  if (CopiedFromChangedPackage()) {
    StartOverWithoutCopying();
    return;
  }
  m_deflater.reset();
  m_pieceWorkers.reset();
  m_writer.reset();
  const std::uint64_t packageSize = m_file->Offset();
  m_file->Commit();
  m_file.reset();
  m_outcome.packageWritten = true;
  if (m_cache) {
    StoreCache(*m_packagePath, packageSize, *m_cache, m_resources.compressor, m_host);
    m_cache.reset();
  }
  m_report.AppendLine(SummaryLine(m_outcome.missingItems));
  m_outcome.kind = BuildOutcome::Kind::kCompleted;
  m_phase = Phase::kDone;
  TellBytes(0, true);
  if (m_host.UseAutosave()) {
    // The build's own package: a build started inside this one may have chosen another since.
    m_host.Autosave(*m_packagePath);
  }
}

void PackageBuild::EndInterrupted() {
  Release();
  ForgetItemPlace();
  m_outcome.kind = BuildOutcome::Kind::kInterrupted;
  m_phase = Phase::kDone;
  if (m_stopInReport) {
    m_report.AppendLine(SummaryLine(m_outcome.missingItems));
    m_report.AppendLine(m_outcome.previousPackageChanged ? BuildReport::kStoppedInPlaceLine
                                                         : BuildReport::kStoppedLine);
  }
  TellBytes(m_itemDone, true);
}

void PackageBuild::EndFailed(std::exception_ptr error) {
  Release();
  const FailureDescription failure = DescribeFailure(error);
  m_outcome.kind = BuildOutcome::Kind::kFailed;
  m_outcome.failureLine = FailureLine(failure.className, failure.message);
  m_outcome.failureMessage = failure.message;
  m_outcome.failureCause = failure.systemText;
  if (!failure.file.empty()) {
    m_outcome.failedFile = failure.file;  // named where it failed
  } else if (IsWriteFailure(error)) {
    // Once the package is in place only the autosave writes, whose file the host knows.
    m_outcome.failedFile =
        m_outcome.packageWritten ? m_host.AutosaveFile(*m_packagePath) : *m_packagePath;
  } else {
    m_outcome.failedFile = m_source;
  }
  // Named apart from the line, whose text is fixed: "Stream read error" alone does not say which
  // file.
  ReportLine(
      m_outcome.failureLine,
      m_outcome.failedFile.empty() ? std::string() : LexicallyAbsolutePath(m_outcome.failedFile),
      m_outcome.failureCause);
  m_phase = Phase::kDone;
  TellBytes(m_itemDone, true);
}

void PackageBuild::TellBytes(std::uint64_t itemDone, bool ended) {
  m_itemDone = itemDone;
  BuildBytes bytes;
  bytes.build = m_serial;
  bytes.item = m_index;
  bytes.itemCount = m_itemCount;
  bytes.itemDone = itemDone;
  bytes.itemTotal = m_itemSize;
  bytes.buildDone = m_bytesBefore + itemDone;
  bytes.ended = ended;
  if (!m_sizedTotal && m_ahead) {
    // Kept once every item is sized, so the workers' lock is not taken after each item.
    const CompressAhead::SizedItems sized = m_ahead->Sized();
    if (sized.items >= static_cast<std::size_t>(m_itemCount)) {
      m_sizedTotal = sized.bytes;
    }
  }
  bytes.buildTotal = m_sizedTotal;
  if (!bytes.buildTotal &&
      (m_index >= m_itemCount || (m_index == m_itemCount - 1 && m_itemLooked))) {
    // The step itself has looked at every item by the last one.
    bytes.buildTotal = m_bytesBefore + m_itemSize;
  }
  m_host.BytesKnown(bytes);
}

const BuildOutcome& RunBuild(PackageBuild& build, const std::function<void()>& betweenSteps) {
  std::mutex mutex;
  std::condition_variable wake;
  bool woken = false;
  build.SetWakeUp([&] {
    {
      const std::lock_guard lock(mutex);
      woken = true;
    }
    wake.notify_all();
  });
  for (;;) {
    switch (build.Step()) {
      case PackageBuild::Next::kDone:
        build.SetWakeUp(nullptr);
        return build.Outcome();
      case PackageBuild::Next::kStep:
        if (betweenSteps) {
          betweenSteps();
        }
        break;
      case PackageBuild::Next::kWait: {
        // Woken when the item ends or has news of its progress; the timeout lets the host's
        // interruption be seen while a read is stuck.
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(50), [&] { return woken; });
        woken = false;
        break;
      }
    }
  }
}

}  // namespace tessor
