// The work ahead on its own: which item a worker starts, and records that wait on disk.
#include "core/ahead/CompressAhead.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/format/Compressor.h"
#include "core/format/PieceRule.h"
#include "core/format/PieceWorkers.h"
#include "tests/support/PieceWorkBound.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"
#include "tests/support/ZlibOracle.h"

namespace tessor {
namespace {

using testing::RandomBytes;
using testing::TextLike;
using testing::WriteFileBytes;

std::string Deflated(const std::string& bytes) {
  return testing::ZlibLevel9(bytes);
}

std::string EntryDataOf(const AheadRecord& record) {
  return std::string(record.entryData.begin(), record.entryData.end());
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    ADD_FAILURE() << "cannot list " << folder;
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    names.insert(entry->d_name);
  }
  ::closedir(listing);
  return names;
}

// What the workers told, and a way to wait for it.
class EventLog {
 public:
  CompressAhead::Observer Observer() {
    return [this](CompressAhead::Event event, std::int32_t index) {
      const std::lock_guard lock(m_mutex);
      m_events.push_back({event, index});
      m_changed.notify_all();
    };
  }
  // Waits (at most a minute, far more than the work takes) until event was told count times.
  bool WaitFor(CompressAhead::Event event, std::size_t count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::minutes(1),
                              [&] { return Indices(event).size() >= count; });
  }
  bool WaitForFinished(std::size_t count) {
    return WaitFor(CompressAhead::Event::kFinished, count);
  }
  std::vector<std::int32_t> Of(CompressAhead::Event event) {
    const std::lock_guard lock(m_mutex);
    return Indices(event);
  }
  std::vector<std::pair<CompressAhead::Event, std::int32_t>> All() {
    const std::lock_guard lock(m_mutex);
    return m_events;
  }

 private:
  std::vector<std::int32_t> Indices(CompressAhead::Event event) const {
    std::vector<std::int32_t> indices;
    for (const auto& [told, index] : m_events) {
      if (told == event) {
        indices.push_back(index);
      }
    }
    return indices;
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::pair<CompressAhead::Event, std::int32_t>> m_events;
};

const auto kNoWait = [](std::uint64_t) {};

// A list whose largest file stands last, after many small ones: the one worker there is starts
// it first, so it does not run alone at the end of the build.
TEST(CompressAheadTest, TheLargestFileStartsFirstWhereverItStands) {
  testing::TemporaryFolder folder;
  std::vector<std::string> paths;
  std::vector<std::string> contents;
  for (int i = 0; i < 300; ++i) {  // more than one batch of sizes
    contents.push_back(TextLike(1000 + 10 * i, i));
  }
  contents.push_back(TextLike(3 << 20, 999));
  for (std::size_t i = 0; i < contents.size(); ++i) {
    paths.push_back(folder / ("s" + std::to_string(i)));
    WriteFileBytes(paths.back(), contents[i]);
  }
  EventLog log;
  CompressAhead ahead(1, std::size_t{256} << 20);
  ahead.Observe(log.Observer());
  ahead.Offer(0, paths);
  ASSERT_TRUE(log.WaitForFinished(paths.size()));
  const std::vector<std::int32_t> started = log.Of(CompressAhead::Event::kStarted);
  ASSERT_EQ(started.size(), paths.size());
  EXPECT_EQ(started.front(), static_cast<std::int32_t>(paths.size() - 1));
  // Then by size, largest first: here the list backwards.
  EXPECT_TRUE(std::is_sorted(started.begin() + 1, started.end(), std::greater<>()));
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::optional<AheadRecord> record =
        ahead.Take(static_cast<std::int32_t>(i), paths[i], kNoWait);
    ASSERT_TRUE(record) << i;
    EXPECT_TRUE(EntryDataOf(*record) == Deflated(contents[i])) << i;
  }
}

// Finished records that would pass the budget while a larger item waits to start go to a spill
// file beside the package, furthest steps first; they come back intact at their steps, and the
// file has no name in the folder at any time.
TEST(CompressAheadTest, RecordsPastTheBudgetWaitInAnUnnamedSpillFile) {
  testing::TemporaryFolder folder;
  std::vector<std::string> paths;
  std::vector<std::string> contents;
  for (int i = 0; i < 8; ++i) {
    // Incompressible, so each record is as large as its source; sizes fall with the index, so
    // the items are made in list order and every record waits while later ones are made.
    contents.push_back(RandomBytes(200'000 - 1000 * i, i));
    paths.push_back(folder / ("r" + std::to_string(i)));
    WriteFileBytes(paths.back(), contents.back());
  }
  const std::set<std::string> before = NamesIn(folder.Path());
  // Room for one item in progress beside two finished records, no more.
  const std::size_t budget = AheadBytesFor(200'000) + 2 * 200'100;
  EventLog log;
  {
    CompressAhead ahead(1, budget, false, nullptr, Compressor::kZlib, folder / "out.tedf");
    ahead.Observe(log.Observer());
    ahead.Offer(0, paths);
    ASSERT_TRUE(log.WaitForFinished(paths.size()));
    EXPECT_EQ(NamesIn(folder.Path()), before);
    ASSERT_FALSE(log.Of(CompressAhead::Event::kSpilled).empty());
    // Each spill takes the record whose step is furthest among those waiting in memory.
    std::set<std::int32_t> inMemory;
    for (const auto& [event, index] : log.All()) {
      if (event == CompressAhead::Event::kFinished) {
        inMemory.insert(index);
      } else if (event == CompressAhead::Event::kSpilled) {
        ASSERT_FALSE(inMemory.empty());
        EXPECT_EQ(index, *inMemory.rbegin());
        inMemory.erase(index);
      }
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const std::optional<AheadRecord> record =
          ahead.Take(static_cast<std::int32_t>(i), paths[i], kNoWait);
      ASSERT_TRUE(record) << i;
      EXPECT_TRUE(EntryDataOf(*record) == Deflated(contents[i])) << i;
    }
  }
  EXPECT_EQ(NamesIn(folder.Path()), before);
}

// Without a place for a spill file, records past the budget are simply not made ahead: the
// items wait for room, and an item not started is left to its step.
TEST(CompressAheadTest, WithoutASpillFileItemsWaitForRoom) {
  testing::TemporaryFolder folder;
  std::vector<std::string> paths;
  std::vector<std::string> contents;
  for (int i = 0; i < 6; ++i) {
    contents.push_back(RandomBytes(200'000 - 1000 * i, 10 + i));
    paths.push_back(folder / ("r" + std::to_string(i)));
    WriteFileBytes(paths.back(), contents.back());
  }
  const std::size_t budget = AheadBytesFor(200'000) + 2 * 200'100;
  EventLog log;
  CompressAhead ahead(1, budget, false, nullptr, Compressor::kZlib, "");
  ahead.Observe(log.Observer());
  ahead.Offer(0, paths);
  // Two records fit beside nothing else; the third one's item can start only once one is taken.
  ASSERT_TRUE(log.WaitForFinished(2));
  std::size_t madeAhead = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::optional<AheadRecord> record =
        ahead.Take(static_cast<std::int32_t>(i), paths[i], kNoWait);
    if (record) {
      ++madeAhead;
      EXPECT_TRUE(EntryDataOf(*record) == Deflated(contents[i])) << i;
    }
  }
  EXPECT_GE(madeAhead, 2u);
  EXPECT_TRUE(log.Of(CompressAhead::Event::kSpilled).empty());
}

// An item not yet started when its step comes is left to the step, which streams it through
// zlib in pieces; but one that libdeflate must hold whole, with more memory than a step may take
// beside the budget, is handed to a worker and waited for.
TEST(CompressAheadTest, AnItemHeldWholeIsStartedForItsStepRatherThanMadeBesideTheBudget) {
  testing::TemporaryFolder folder;
  const std::string waiting = folder / "waiting";
  const std::string busy = folder / "busy";
  WriteFileBytes(waiting, RandomBytes(9 << 20, 1));  // needs some 19 MiB held whole
  WriteFileBytes(busy, RandomBytes(12 << 20, 2));    // larger: the worker starts it first
  const struct {
    Compressor compressor;
    bool madeAhead;
  } cases[] = {
      {Compressor::kFast, true}, {Compressor::kSmallest, true}, {Compressor::kZlib, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CompressorName(c.compressor));
    EventLog log;
    CompressAhead ahead(1, std::size_t{256} << 20, false, nullptr, c.compressor, "");
    ahead.Observe(log.Observer());
    ahead.Offer(0, std::vector<std::string>{waiting, busy});
    // The one worker sized both before it started the larger: the other is queued now.
    ASSERT_TRUE(log.WaitFor(CompressAhead::Event::kStarted, 1));
    ASSERT_EQ(log.Of(CompressAhead::Event::kStarted).front(), 1);
    const std::optional<AheadRecord> record = ahead.Take(0, waiting, kNoWait);
    EXPECT_EQ(record.has_value(), c.madeAhead);
    if (record) {
      EXPECT_EQ(record->uncompressedSize, 9 << 20);
    }
  }
}

// The sizes the workers find as they look at the offered files add up, each index once: a path
// that names no regular file counts nothing, and an index offered again under another path
// counts its new file instead of both.
TEST(CompressAheadTest, TheSizesFoundAddUpOncePerIndex) {
  testing::TemporaryFolder folder;
  WriteFileBytes(folder / "a", std::string(1000, 'a'));
  WriteFileBytes(folder / "b", std::string(20, 'b'));
  WriteFileBytes(folder / "c", std::string(300, 'c'));
  EventLog log;
  CompressAhead ahead(1, std::size_t{256} << 20);
  ahead.Observe(log.Observer());
  const auto sizedBy = [&ahead](std::size_t items) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    CompressAhead::SizedItems sized = ahead.Sized();
    while (sized.items < items && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sized = ahead.Sized();
    }
    return sized;
  };
  ahead.Offer(0, {folder / "a", folder / "missing", folder / "b", folder.Path()});
  CompressAhead::SizedItems sized = sizedBy(4);
  EXPECT_EQ(sized.items, 4u);
  EXPECT_EQ(sized.bytes, 1020u);
  ASSERT_TRUE(log.WaitForFinished(2));

  ahead.Offer(2, {folder / "c"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (ahead.Sized().bytes == 1020u && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sized = ahead.Sized();
  EXPECT_EQ(sized.items, 4u);
  EXPECT_EQ(sized.bytes, 1300u);
}

// Closing the work ahead while a worker deflates a large source in pieces (held whole at
// libdeflate's level 12, or streamed through zlib past a small whole-buffer limit) ends within
// about one piece's work, not the source's: a whole-buffer call once kept a close waiting for
// tens of seconds.
TEST(CompressAheadTest, ClosingDuringALargeSourceInPiecesEndsWithinASecond) {
  testing::TemporaryFolder folder;
  const std::string large = folder / "large";
  WriteFileBytes(large, TextLike(24 << 20, 4));
  const Compressor cases[] = {Compressor::kSmallest,
                              Compressor::kSmallest.WithLargestWholeSource(1 << 20)};
  for (const Compressor compressor : cases) {
    SCOPED_TRACE(CompressorVersionText(compressor));
    PieceWorkers pieceWorkers(1);
    EventLog log;
    std::chrono::steady_clock::time_point closing{};
    {
      CompressAhead ahead(1, std::size_t{256} << 20, false, nullptr, compressor, "", &pieceWorkers);
      ahead.Observe(log.Observer());
      ahead.Offer(0, std::vector<std::string>{large});
      ASSERT_TRUE(log.WaitFor(CompressAhead::Event::kStarted, 1));
      // Well into the source's pieces, far from its end.
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      ASSERT_TRUE(log.Of(CompressAhead::Event::kFinished).empty());
      closing = std::chrono::steady_clock::now();
    }
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_LT(closed - closing, testing::PieceWorkBound(kCompressionPieceBytes));
  }
}

}  // namespace
}  // namespace tessor
