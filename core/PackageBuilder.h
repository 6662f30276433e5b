#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/BuildHost.h"
#include "core/BuildOutcome.h"
#include "core/BuildReport.h"
#include "core/Compressor.h"
#include "core/PathList.h"
#include "core/RandomGenerator.h"

namespace tessor {

class CompressAhead;
class EntryDeflater;
class SafeFileWriter;
struct BuildCacheUse;

// How much of the machine a build may use. With one worker everything happens at its step, on
// the calling thread; with more, the other workers read and deflate later items meanwhile.
// The package is the same byte for byte either way.
struct BuildResources {
  unsigned workers = 1;
  // What records computed ahead (in progress or waiting to be written) may hold at most.
  std::size_t aheadBudgetBytes = std::size_t{256} << 20;
  // How many items past the current one are offered to the workers; all of them by default, so
  // that the workers plan over the whole list.
  std::int32_t lookAheadItems = std::numeric_limits<std::int32_t>::max();
  // How sources become records; the package is the same byte for byte for every worker count
  // with each of them.
  Compressor compressor = Compressor::kZlib;
  // The folder of record caches; unset, no cache is read or written. With it, the records of
  // sources whose bytes are unchanged are copied from the package being replaced (still the
  // very file the cache describes) instead of deflated: the same bytes, sooner.
  std::optional<std::string> recordCacheFolder;
};

// The " create pak" command: builds one package file from the list, reports missing files, a
// summary or the failure, and autosaves the list when the host asks for it.
//
// Run keeps its working state on its own stack, so the host may start another Run from
// HandlePendingMessages; that build runs whole inside this one.
class PackageBuilder {
 public:
  PackageBuilder(const PathList& list, BuildReport& report, BuildHost& host,
                 RandomGenerator& generator, BuildResources resources = {})
      : m_list(list),
        m_report(report),
        m_host(host),
        m_generator(generator),
        m_resources(resources) {}

  // Failures after the package path is chosen end up as one report line and a kFailed outcome;
  // failures before it (none in ordinary use) pass to the caller. A package path that is one of
  // the list's sources is such a failure (EFCreateError), met before anything is written.
  BuildOutcome Run();

 private:
  void LetHostHandleMessages();
  // Offers the items within reach after index; offeredRevision carries the list's revision
  // from one round to the next.
  void OfferItemsAfter(std::int32_t index, std::int32_t itemCount, const std::string& sourceFolder,
                       CompressAhead& ahead, std::optional<std::uint64_t>& offeredRevision);
  // Writes the item's record; false, writing nothing, when nothing but a folder (or nothing at
  // all) is at path. The deflater is made at the first item that is there.
  bool WriteEntry(SafeFileWriter& file, std::int32_t index, const std::string& path,
                  std::unique_ptr<EntryDeflater>& deflater, CompressAhead* ahead,
                  BuildCacheUse* cache, BuildOutcome& outcome);
  void StoreCache(const std::string& packagePath, std::uint64_t packageSize, BuildCacheUse& cache);

  const PathList& m_list;
  BuildReport& m_report;
  BuildHost& m_host;
  RandomGenerator& m_generator;
  BuildResources m_resources;
};

}  // namespace tessor
