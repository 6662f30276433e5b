#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ahead/CompressAhead.h"
#include "core/base/Errors.h"
#include "core/format/Compressor.h"
#include "core/format/PieceRule.h"
#include "core/packaging/PackageBuild.h"
#include "core/source/SourcePieces.h"
#include "tests/core/packaging/BuildFixture.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::RandomBytes;
using testing::ReadFileBytes;
using testing::TextLike;
using testing::WriteFileBytes;

class ParallelBuildTest : public ::testing::Test, protected testing::BuildFixture {
 protected:
  using Result = testing::BuildRun;

  ParallelBuildTest() : BuildFixture(99) {}

  // The package and report of a build of list with the given number of workers; the package is
  // removed after it is read, so each build writes a new one.
  Result Build(unsigned workers, const std::function<void(int)>& onBetweenSteps = nullptr) {
    BuildResources resources;
    resources.workers = workers;
    resources.lookAheadItems = 8;
    Result result = BuildAlone(PackagePath(), resources, onBetweenSteps);
    ::unlink(PackagePath().c_str());
    return result;
  }

  void ExpectSameForEveryWorkerCount(const std::function<void()>& prepare,
                                     const std::function<void(int)>& onBetweenSteps) {
    prepare();
    const Result alone = Build(1, onBetweenSteps);
    for (const unsigned workers : {2u, 4u}) {
      SCOPED_TRACE(workers);
      prepare();
      const Result parallel = Build(workers, onBetweenSteps);
      EXPECT_EQ(parallel.report, alone.report);
      EXPECT_EQ(parallel.outcome.kind, alone.outcome.kind);
      EXPECT_TRUE(parallel.package == alone.package) << "packages differ";
    }
  }
};

TEST_F(ParallelBuildTest, EveryWorkerCountGivesTheSamePackage) {
  const std::string empty = Source("empty", "");
  const std::string text = Source("text", TextLike(70000, 5));
  const std::string piece = Source("piece", RandomBytes(kSourcePieceBytes, 6));
  const std::string large = Source("large", TextLike(2 * kSourcePieceBytes + 7, 7));
  std::vector<std::string> paths = {text, folder / "missing", empty, large, text, piece};
  for (int i = 0; i < 30; ++i) {
    paths.push_back(Source("small" + std::to_string(i), TextLike(100 + 997 * i, i)));
  }
  paths.push_back(large);
  list.paths = paths;
  ExpectSameForEveryWorkerCount([] {}, nullptr);
  const Result result = Build(3);
  const testing::TestPackage package = testing::ReadTestPackage(result.package);
  ASSERT_EQ(package.records.size(), paths.size() - 1);
  EXPECT_EQ(package.records[2].content, TextLike(2 * kSourcePieceBytes + 7, 7));
  EXPECT_EQ(result.report,
            (std::vector<std::string>{folder / "missing", "#> errors: 1 | warnings: 0"}));
}

// Commands run while the build handles messages change the list; each step still packs what
// the list holds at that step, whatever was computed ahead.
TEST_F(ParallelBuildTest, AListChangedDuringTheBuildGivesWhatOneWorkerGives) {
  std::vector<std::string> original;
  for (int i = 0; i < 20; ++i) {
    original.push_back(Source("o" + std::to_string(i), TextLike(5000 + 100 * i, i)));
  }
  std::vector<std::string> replacement;
  for (int i = 0; i < 25; ++i) {
    replacement.push_back(Source("r" + std::to_string(i), RandomBytes(3000 + i, i)));
  }
  const struct {
    const char* name;
    std::function<void(int)> onBetweenSteps;
  } cases[] = {
      {"Shrunk",
       [&](int call) {
         if (call == 9)
           list.paths.resize(6);
       }},
      {"Replaced",
       [&](int call) {
         if (call == 5)
           list.paths = replacement;
       }},
      {"Reordered",
       [&](int call) {
         if (call == 3)
           std::reverse(list.paths.begin(), list.paths.end());
       }},
      {"OneItemAheadReplaced",
       [&](int call) {
         if (call == 4)
           list.paths[5] = replacement[0];
       }},
  };
  // A list that tells its revision is offered only the newly reachable item while it stays
  // the same; one that cannot tell is offered the whole window at every step.
  for (const bool tellsRevision : {true, false}) {
    list.tellsRevision = tellsRevision;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (tellsRevision ? " with revision" : " without revision"));
      ExpectSameForEveryWorkerCount([&] { list.paths = original; }, c.onBetweenSteps);
    }
  }
}

// While the list stays the same, a step reads its own path and the one path newly in reach,
// not the whole window again. (Each path is also read once before anything is written, to
// refuse a package that is one of its own sources.)
TEST_F(ParallelBuildTest, AnUnchangedListIsReadAboutTwiceAnItem) {
  for (int i = 0; i < 40; ++i) {
    list.paths.push_back(Source("s" + std::to_string(i), TextLike(200 + i, i)));
  }
  const Result alone = Build(1);
  list.pathReads = 0;
  const Result parallel = Build(2);
  EXPECT_TRUE(parallel.package == alone.package);
  const int lookAhead = 8;  // as Build sets it
  EXPECT_LE(list.pathReads, 40 + 2 * 40 + lookAhead);
}

// Tells when a file has been read through: inotify reports a read (IN_ACCESS) and then the
// close of the reader (IN_CLOSE_NOWRITE). Set up before anyone may read it.
class ReadWatch {
 public:
  explicit ReadWatch(const std::string& path) : m_watch(::inotify_init1(IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(m_watch, path.c_str(), IN_ACCESS | IN_CLOSE_NOWRITE), 0);
  }
  ReadWatch(const ReadWatch&) = delete;
  ReadWatch& operator=(const ReadWatch&) = delete;
  ~ReadWatch() { ::close(m_watch); }

  // False when nothing reads the file for a minute: only a stuck build waits that long.
  bool WaitUntilRead() {
    bool accessed = false;
    for (;;) {
      pollfd ready{m_watch, POLLIN, 0};
      if (::poll(&ready, 1, 60'000) <= 0) {
        return false;
      }
      alignas(inotify_event) char buffer[4096];
      const ssize_t got = ::read(m_watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        accessed = accessed || (event->mask & IN_ACCESS) != 0;
        if (accessed && (event->mask & IN_CLOSE_NOWRITE) != 0) {
          return true;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int m_watch;
};

// A file rewritten, removed or replaced by a folder after a worker read it, before its step, is
// packed or reported as it is at its step.
TEST_F(ParallelBuildTest, AFileChangedAfterTheWorkAheadIsPackedAsItIsAtItsStep) {
  const std::string changed = TextLike(20001, 77);  // another size, so the change is seen
  const struct {
    const char* name;
    std::function<void(const std::string&)> change;
    bool missing;
  } cases[] = {
      {"Rewritten", [&](const std::string& path) { WriteFileBytes(path, changed); }, false},
      {"Removed", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }, true},
      {"ReplacedByAFolder",
       [](const std::string& path) {
         ASSERT_EQ(::unlink(path.c_str()), 0);
         ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) {
      paths.push_back(Source(std::string(c.name) + std::to_string(i), TextLike(20000, i)));
    }
    list.paths = paths;
    ReadWatch lastRead(paths.back());
    const Result result = Build(4, [&](int call) {
      // Two calls a step, each step offering the next item: by the fifth call the last item
      // was offered a step ago; the change comes once a worker has read it.
      if (call == 5) {
        ASSERT_TRUE(lastRead.WaitUntilRead()) << "no worker read the last item ahead";
        c.change(paths.back());
      }
    });
    const testing::TestPackage package = testing::ReadTestPackage(result.package);
    if (c.missing) {
      EXPECT_EQ(package.records.size(), 9u);
      EXPECT_EQ(result.report,
                (std::vector<std::string>{paths.back(), "#> errors: 1 | warnings: 0"}));
    } else {
      ASSERT_EQ(package.records.size(), 10u);
      EXPECT_EQ(package.records.back().content, changed);
    }
  }
}

// A source that fails ahead (here: unreadable, then made readable before its step, and one
// that stays a FIFO) is never reported ahead: each item is judged at its own step.
TEST_F(ParallelBuildTest, AFailureMetAheadAppearsAtItsOwnStep) {
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) {
    paths.push_back(folder / ("missing" + std::to_string(i)));
  }
  paths.push_back(fifo);
  paths.push_back(Source("after", "after"));
  ExpectSameForEveryWorkerCount([&] { list.paths = paths; }, nullptr);
  const Result result = Build(4);
  EXPECT_EQ(result.outcome.kind, BuildOutcome::Kind::kFailed);
  ASSERT_EQ(result.report.size(), 7u);
  EXPECT_EQ(result.report.back(),
            FailureLine("EFOpenError", "Cannot open file \"" + fifo + "\". Not a regular file"));
}

// For each compressor, the package is the same for every worker count wherever the largest file
// (deflated in pieces by fast and smallest) stands, with records waiting in memory and with a
// budget so small that they go to the spill file; and every record inflates with zlib to its
// source.
class EveryCompressorTest : public ParallelBuildTest,
                            public ::testing::WithParamInterface<Compressor> {};

TEST_P(EveryCompressorTest, EveryWorkerCountGivesTheSamePackage) {
  const Compressor compressor = GetParam();
  std::vector<std::string> small;
  for (int i = 0; i < 40; ++i) {
    small.push_back(Source("s" + std::to_string(i), i % 3 == 0 ? RandomBytes(1000 + 500 * i, i)
                                                               : TextLike(500 + 700 * i, i)));
  }
  // Two pieces, the last of one byte: with fast and smallest they go to every worker.
  const std::string largeContent = TextLike(kCompressionPieceBytes + 1, 77);
  const std::string large = Source("large", largeContent);
  const struct {
    const char* name;
    bool largeLast;
  } placements[] = {{"largest first", false}, {"largest last", true}};
  const struct {
    const char* name;
    std::size_t budget;
  } budgets[] = {
      {"default budget", BuildResources{}.aheadBudgetBytes},
      // Room for the largest item in progress and little more: finished records spill.
      {"spilling budget", AheadBytesFor(largeContent.size(), compressor) + 100'000},
  };
  for (const auto& placement : placements) {
    list.paths = small;
    list.paths.insert(placement.largeLast ? list.paths.end() : list.paths.begin(), large);
    for (const auto& budget : budgets) {
      SCOPED_TRACE(std::string(placement.name) + ", " + budget.name);
      std::optional<Result> alone;
      for (const unsigned workers : {1u, 2u, 4u}) {
        SCOPED_TRACE(workers);
        BuildResources resources;
        resources.workers = workers;
        resources.compressor = compressor;
        resources.aheadBudgetBytes = budget.budget;
        const Result result = BuildAlone(PackagePath(), resources);
        ::unlink(PackagePath().c_str());
        ASSERT_EQ(result.outcome.kind, BuildOutcome::Kind::kCompleted);
        if (!alone) {
          alone = result;
          const testing::TestPackage package = testing::ReadTestPackage(result.package);
          ASSERT_EQ(package.records.size(), list.paths.size());
          for (std::size_t i = 0; i < list.paths.size(); ++i) {
            EXPECT_TRUE(package.records[i].content == ReadFileBytes(list.paths[i])) << i;
          }
        } else {
          EXPECT_TRUE(result.package == alone->package) << "packages differ";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Compressors, EveryCompressorTest,
                         ::testing::Values(Compressor::kZlib, Compressor::kFast,
                                           Compressor::kSmallest),
                         [](const ::testing::TestParamInfo<Compressor>& info) {
                           return std::string(CompressorName(info.param));
                         });

}  // namespace
}  // namespace tessor
