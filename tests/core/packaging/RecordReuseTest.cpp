// Rebuilds through the record cache: whatever changed between two builds, the package equals a
// full build of the same list and seed, and the records of unchanged sources are copied.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/Sha256.h"
#include "core/cache/CacheFolder.h"
#include "core/cache/RecordCache.h"
#include "core/format/Compressor.h"
#include "core/packaging/PackageBuild.h"
#include "core/source/SourceIdentity.h"
#include "tests/core/DigestOf.h"
#include "tests/core/packaging/BuildFixture.h"
#include "tests/support/PackageTestReader.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::DigestOf;
using testing::RandomBytes;
using testing::ReadFileBytes;
using testing::TextLike;
using testing::WriteFileBytes;

using Built = testing::BuildRun;

class RecordReuseFixture : public testing::BuildFixture {
 public:
  RecordReuseFixture() : BuildFixture(41) {
    WriteFileBytes(folder / "a", TextLike(20000, 1));
    WriteFileBytes(folder / "b", TextLike(5000, 2));
    // Larger than a read piece, so a copy goes in several pieces.
    WriteFileBytes(folder / "c", RandomBytes(1536 * 1024, 3));
    WriteFileBytes(folder / "d", "");
    WriteFileBytes(folder / "e", TextLike(70000, 5));
    list.paths = {Source("a"), Source("b"), Source("gone"), Source("c"), Source("d"), Source("e")};
  }

  std::string Source(const std::string& name) const { return folder / name; }
  std::string Package() const { return PackagePath(); }
  std::string CacheFolderPath() const { return folder / "cache"; }
  std::string CacheFile() const { return CacheFolder(CacheFolderPath()).FileFor(Package()); }

  Built Build(const std::string& packagePath, bool withCache, unsigned workers,
              const std::function<void(int)>& onBetweenSteps = nullptr,
              Compressor compressor = Compressor::kZlib) {
    BuildResources resources;
    resources.workers = workers;
    resources.compressor = compressor;
    resources.lookAheadItems = 4;
    if (withCache) {
      resources.recordCacheFolder = CacheFolderPath();
    }
    return BuildAlone(packagePath, resources, onBetweenSteps);
  }

  // The full build of the list as it is now, without any cache.
  Built FullBuild(Compressor compressor = Compressor::kZlib) {
    return Build(folder / "full.tedf", false, 1, nullptr, compressor);
  }

  // The cache names the package now in place and each of its records, with the digest of the
  // bytes that record inflates to.
  void ExpectCacheDescribesPackage() {
    const std::optional<RecordCache> cache = CacheFolder(CacheFolderPath()).Load(Package());
    ASSERT_TRUE(cache) << "no cache after a completed build";
    EXPECT_EQ(cache->PackagePath(), Package());
    EXPECT_EQ(std::optional(cache->Package()), CurrentIdentity(Package()));
    const testing::TestPackage package = testing::ReadTestPackage(ReadFileBytes(Package()));
    ASSERT_EQ(cache->Records().size(), package.records.size());
    std::uint64_t offset = package.headerLength;
    for (std::size_t i = 0; i < package.records.size(); ++i) {
      SCOPED_TRACE(i);
      const CachedRecord& cached = cache->Records()[i];
      EXPECT_EQ(cached.offset, offset);
      EXPECT_EQ(cached.uncompressedSize, package.records[i].uncompressedSize);
      EXPECT_EQ(cached.compressedSize, package.records[i].compressedSize);
      EXPECT_EQ(cached.sourceDigest, DigestOf(package.records[i].content));
      offset += 8 + static_cast<std::uint64_t>(package.records[i].compressedSize);
    }
  }

  // Rebuilds with the cache and checks the package, report and host calls against a full build.
  void ExpectRebuildEqualsFullBuild(unsigned workers, int expectedCopied) {
    const Built rebuilt = Build(Package(), true, workers);
    const Built full = FullBuild();
    ASSERT_EQ(rebuilt.outcome.kind, BuildOutcome::Kind::kCompleted);
    EXPECT_TRUE(rebuilt.package == full.package) << "the cache changed the package";
    EXPECT_EQ(rebuilt.report, full.report);
    EXPECT_EQ(rebuilt.calls, full.calls);
    EXPECT_EQ(rebuilt.outcome.recordsCopied, expectedCopied);
    ExpectCacheDescribesPackage();

    // The cache just written serves the next build whole.
    const Built again = Build(Package(), true, workers);
    EXPECT_TRUE(again.package == full.package);
    EXPECT_EQ(again.outcome.recordsCopied,
              static_cast<std::int32_t>(testing::ReadTestPackage(full.package).records.size()));
  }
};

struct Change {
  const char* name;
  std::function<void(RecordReuseFixture&)> apply;
  int copied;  // records the rebuild copies; the rest are deflated
};

void PrintTo(const Change& change, std::ostream* out) {
  *out << change.name;
}

void SetModified(const std::string& path, const struct timespec& time) {
  const struct timespec times[2] = {time, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

const Change kChanges[] = {
    {"NothingChanged", [](RecordReuseFixture&) {}, 5},
    {"OneFileChanged", [](RecordReuseFixture& f) { WriteFileBytes(f.Source("b"), "changed"); }, 4},
    {"SameSizeAndTimeOtherBytes",
     [](RecordReuseFixture& f) {
       struct stat before {};
       ASSERT_EQ(::stat(f.Source("a").c_str(), &before), 0);
       WriteFileBytes(f.Source("a"), TextLike(20000, 99));
       SetModified(f.Source("a"), before.st_mtim);
       ASSERT_EQ(CurrentIdentity(f.Source("a")), SourceIdentity::Of(before));
     },
     4},
    {"ContentsSwappedBetweenTwoFiles",
     [](RecordReuseFixture& f) {
       const std::string a = ReadFileBytes(f.Source("a"));
       WriteFileBytes(f.Source("a"), ReadFileBytes(f.Source("b")));
       WriteFileBytes(f.Source("b"), a);
     },
     5},
    {"Reordered",
     [](RecordReuseFixture& f) { std::reverse(f.list.paths.begin(), f.list.paths.end()); }, 5},
    {"Duplicated",
     [](RecordReuseFixture& f) {
       f.list.paths.push_back(f.Source("a"));
       f.list.paths.insert(f.list.paths.begin(), f.Source("c"));
     },
     7},
    {"Removed", [](RecordReuseFixture& f) { f.list.paths.erase(f.list.paths.begin()); }, 4},
    {"Added",
     [](RecordReuseFixture& f) {
       WriteFileBytes(f.Source("new"), TextLike(3000, 7));
       f.list.paths.insert(f.list.paths.begin() + 2, f.Source("new"));
     },
     5},
    {"PackageEditedInPlace",
     [](RecordReuseFixture& f) {
       std::string package = ReadFileBytes(f.Package());
       package.back() = static_cast<char>(package.back() ^ 1);
       WriteFileBytes(f.Package(), package);
     },
     0},
    {"PackageReplacedByACopyOfItself",
     [](RecordReuseFixture& f) {
       WriteFileBytes(f.folder / "copy", ReadFileBytes(f.Package()));
       ASSERT_EQ(::rename((f.folder / "copy").c_str(), f.Package().c_str()), 0);
     },
     0},
    {"PackageCut",
     [](RecordReuseFixture& f) { ASSERT_EQ(::truncate(f.Package().c_str(), 600), 0); }, 0},
    {"PackageRemoved", [](RecordReuseFixture& f) { ::unlink(f.Package().c_str()); }, 0},
    {"CacheRemoved", [](RecordReuseFixture& f) { ::unlink(f.CacheFile().c_str()); }, 0},
    {"CacheCut",
     [](RecordReuseFixture& f) {
       const std::string text = ReadFileBytes(f.CacheFile());
       WriteFileBytes(f.CacheFile(), text.substr(0, text.size() / 2));
     },
     0},
    {"CacheOfAnotherFormat",
     [](RecordReuseFixture& f) {
       std::string text = ReadFileBytes(f.CacheFile());
       text.replace(text.find(" cache 1 "), 9, " cache 0 ");
       WriteFileBytes(f.CacheFile(), text);
     },
     0},
    {"CacheNamingAShorterPackage",
     [](RecordReuseFixture& f) {
       // The identity is the package's but for its size: records would run past its end.
       std::string text = ReadFileBytes(f.CacheFile());
       const std::string size = " " + std::to_string(ReadFileBytes(f.Package()).size()) + " ";
       text.replace(text.find(size), size.size(), " 700 ");
       WriteFileBytes(f.CacheFile(), text);
     },
     0},
    {"CacheGarbage",
     [](RecordReuseFixture& f) { WriteFileBytes(f.CacheFile(), RandomBytes(5000, 11)); }, 0},
};

class RecordReuseTest : public RecordReuseFixture,
                        public ::testing::TestWithParam<std::tuple<Change, unsigned>> {};

TEST_P(RecordReuseTest, RebuildEqualsAFullBuild) {
  const auto& [change, workers] = GetParam();
  const Built first = Build(Package(), true, workers);
  ASSERT_EQ(first.outcome.kind, BuildOutcome::Kind::kCompleted);
  ASSERT_EQ(first.outcome.recordsCopied, 0);
  ASSERT_TRUE(first.cacheWarnings.empty());
  change.apply(*this);
  ExpectRebuildEqualsFullBuild(workers, change.copied);
}

INSTANTIATE_TEST_SUITE_P(Changes, RecordReuseTest,
                         ::testing::Combine(::testing::ValuesIn(kChanges),
                                            ::testing::Values(1u, 3u)),
                         [](const ::testing::TestParamInfo<std::tuple<Change, unsigned>>& info) {
                           return std::string(std::get<0>(info.param).name) + "With" +
                                  std::to_string(std::get<1>(info.param)) + "Workers";
                         });

class RecordReuseEvents : public RecordReuseFixture, public ::testing::Test {};

// Changed while the rebuild copies from it: the previous package is looked at once after the
// last copy, and a change since the build opened it means some records may hold what it holds
// now, so the build starts over and deflates every source. Its package, report and cache are
// those of a full build.
TEST_F(RecordReuseEvents, APackageChangedDuringTheCopiesIsBuiltAgainWithoutCopying) {
  const auto flipLastByte = [this] {
    std::string package = ReadFileBytes(Package());
    package.back() = static_cast<char>(package.back() ^ 1);
    WriteFileBytes(Package(), package);
  };
  const struct {
    const char* name;
    int atStep;  // between-steps call that changes it: 1 after the first item was copied
    std::function<void()> change;
  } cases[] = {
      {"EditedAfterTheFirstCopy", 1, flipLastByte},
      {"EditedBeforeTheLastItem", 9, flipLastByte},
  };
  for (const auto& c : cases) {
    for (const unsigned workers : {1u, 3u}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(workers));
      ASSERT_EQ(Build(Package(), true, workers).outcome.kind, BuildOutcome::Kind::kCompleted);
      bool changed = false;
      const Built rebuilt = Build(Package(), true, workers, [&](int call) {
        if (call == c.atStep) {
          c.change();
          changed = true;
        }
      });
      ASSERT_TRUE(changed) << "the build ended before the change";
      const Built full = FullBuild();
      ASSERT_EQ(rebuilt.outcome.kind, BuildOutcome::Kind::kCompleted);
      EXPECT_TRUE(rebuilt.package == full.package);
      EXPECT_EQ(rebuilt.report, full.report);
      EXPECT_EQ(rebuilt.outcome.missingItems, full.outcome.missingItems);
      EXPECT_EQ(rebuilt.outcome.recordsCopied, 0);
      ExpectCacheDescribesPackage();
    }
  }
}

// Another compressor makes other records of the same bytes: a rebuild with it copies none, and
// its own cache then serves the next rebuild with it.
TEST_F(RecordReuseEvents, ARebuildWithAnotherCompressorCopiesNothing) {
  const Compressor order[] = {Compressor::kZlib, Compressor::kFast, Compressor::kSmallest,
                              Compressor::kZlib};
  for (const unsigned workers : {1u, 3u}) {
    ::unlink(Package().c_str());
    for (const Compressor compressor : order) {
      SCOPED_TRACE(std::string(CompressorName(compressor)) + " " + std::to_string(workers));
      const Built rebuilt = Build(Package(), true, workers, nullptr, compressor);
      const Built full = FullBuild(compressor);
      EXPECT_EQ(rebuilt.outcome.recordsCopied, 0);
      EXPECT_TRUE(rebuilt.package == full.package);
      const Built again = Build(Package(), true, workers, nullptr, compressor);
      EXPECT_EQ(again.outcome.recordsCopied, 5);
      EXPECT_TRUE(again.package == full.package);
    }
  }
}

// A build that fails leaves the previous package and its cache as they were: the next build
// copies from them.
TEST_F(RecordReuseEvents, AFailedBuildKeepsThePreviousPackageUsable) {
  ASSERT_EQ(Build(Package(), true, 1).outcome.kind, BuildOutcome::Kind::kCompleted);
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
  list.paths.push_back(folder / "fifo");
  EXPECT_EQ(Build(Package(), true, 1).outcome.kind, BuildOutcome::Kind::kFailed);
  list.paths.pop_back();
  ExpectRebuildEqualsFullBuild(1, 5);
}

// A cache that cannot be written costs only a warning: the build, its report and its package
// are those of a build without the cache.
TEST_F(RecordReuseEvents, ACacheThatCannotBeWrittenIsAWarning) {
  WriteFileBytes(CacheFolderPath(), "a file where the folder should be");
  const Built built = Build(Package(), true, 1);
  const Built full = FullBuild();
  EXPECT_EQ(built.outcome.kind, BuildOutcome::Kind::kCompleted);
  EXPECT_TRUE(built.package == full.package);
  EXPECT_EQ(built.report, full.report);
  ASSERT_EQ(built.cacheWarnings.size(), 1u);
  EXPECT_NE(built.cacheWarnings[0].find(CacheFolderPath()), std::string::npos)
      << built.cacheWarnings[0];
}

// A cache that is there but cannot be read or is damaged makes the rebuild a full one, and says
// so once, before the first item; the build itself goes on as without a cache, and writes a
// cache that serves the next rebuild. A missing cache (the first build) says nothing.
TEST_F(RecordReuseEvents, ACacheThatCannotBeReadIsAWarningOnce) {
  const Built first = Build(Package(), true, 3);
  EXPECT_TRUE(first.cacheReadWarnings.empty());
  const struct {
    const char* name;
    std::function<void()> spoil;
    std::string says;
  } cases[] = {
      {"CutShort",
       [this] { WriteFileBytes(CacheFile(), ReadFileBytes(CacheFile()).substr(0, 90)); },
       "is damaged"},
      {"AFolderInItsPlace",
       [this] {
         ASSERT_EQ(::unlink(CacheFile().c_str()), 0);
         ASSERT_EQ(::mkdir(CacheFile().c_str(), 0700), 0);
       },
       "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build(Package(), true, 3);  // leaves a cache that describes the package
    ASSERT_TRUE(CacheFolder(CacheFolderPath()).Load(Package()));
    c.spoil();
    const Built rebuilt = Build(Package(), true, 3);
    const Built full = FullBuild();
    EXPECT_EQ(rebuilt.outcome.kind, BuildOutcome::Kind::kCompleted);
    EXPECT_EQ(rebuilt.outcome.recordsCopied, 0);
    EXPECT_TRUE(rebuilt.package == full.package);
    EXPECT_EQ(rebuilt.report, full.report);
    ASSERT_EQ(rebuilt.cacheReadWarnings.size(), 1u);
    EXPECT_NE(rebuilt.cacheReadWarnings[0].find(CacheFile()), std::string::npos)
        << rebuilt.cacheReadWarnings[0];
    EXPECT_NE(rebuilt.cacheReadWarnings[0].find(c.says), std::string::npos)
        << rebuilt.cacheReadWarnings[0];
    ::rmdir(CacheFile().c_str());  // a folder in its place kept the new cache out
  }
}

}  // namespace
}  // namespace tessor
