// One source's record: copied from the previous package when its bytes are unchanged, else
// deflated as the compressor asks, into the package or into memory alike.
#include "core/records/RecordMaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/Sha256.h"
#include "core/cache/CacheFolder.h"
#include "core/cache/PreviousPackage.h"
#include "core/format/EntryDeflater.h"
#include "core/format/PackageWriter.h"
#include "core/io/SafeFileWriter.h"
#include "core/packaging/BuildResources.h"
#include "core/records/MemoryRecordSink.h"
#include "core/records/PackageWriterSink.h"
#include "core/source/SourcePieces.h"
#include "tests/core/DigestOf.h"
#include "tests/core/packaging/BuildFixture.h"
#include "tests/core/records/RecordInMemory.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"
#include "tests/support/ZlibOracle.h"

namespace tessor {
namespace {

using testing::CountingPacing;
using testing::DigestOf;
using testing::RandomBytes;
using testing::ReadFileBytes;
using testing::TextLike;
using testing::TextRecordSink;
using testing::WriteFileBytes;

// Pacing that lets the test act after a given piece of the source is in.
class HookedPacing final : public RecordPacing {
 public:
  explicit HookedPacing(std::function<void(int piece)> afterPiece)
      : m_afterPiece(std::move(afterPiece)) {}
  void BetweenPieces() override {}
  void SourceBytesTaken(std::uint64_t) override { m_afterPiece(++m_pieces); }

 private:
  std::function<void(int)> m_afterPiece;
  int m_pieces = 0;
};

// A package built with the record cache from one source, "kept", and reopened as the previous
// package of the next build.
class RecordMakerTest : public ::testing::Test, protected testing::BuildFixture {
 protected:
  RecordMakerTest() : BuildFixture(7) {}

  std::unique_ptr<PreviousPackage> BuildPrevious(const std::string& keptBytes) {
    list.paths = {Source("kept", keptBytes)};
    BuildResources resources;
    resources.recordCacheFolder = folder / "cache";
    const testing::BuildRun run = BuildAlone(PackagePath(), resources);
    EXPECT_EQ(run.outcome.kind, BuildOutcome::Kind::kCompleted);
    const std::optional<RecordCache> cache =
        CacheFolder(folder / "cache").Load(PackagePath(), Compressor::kZlib);
    EXPECT_TRUE(cache.has_value());
    return cache ? PreviousPackage::Open(*cache, PackagePath()) : nullptr;
  }
};

TEST_F(RecordMakerTest, TheSameBytesAreCopiedOtherBytesDeflatedAndDigestedAsAsked) {
  const std::string kept = RandomBytes(2 * kSourcePieceBytes + 17, 1);
  std::unique_ptr<PreviousPackage> previous = BuildPrevious(kept);
  ASSERT_NE(previous, nullptr);
  std::string sameSizeOtherBytes = kept;
  sameSizeOtherBytes[sameSizeOtherBytes.size() / 2] ^= 1;
  const struct {
    const char* name;
    bool withPrevious;
    bool digest;
    std::string bytes;
    bool copied;
  } cases[] = {
      {"nothing to copy", false, false, kept, false},
      {"nothing to copy, digested", false, true, kept, false},
      {"the same bytes", true, true, kept, true},
      // Read to its end to be digested, then from its start again to be deflated.
      {"the same size, other bytes", true, true, sameSizeOtherBytes, false},
      {"another size", true, true, TextLike(5000, 2), false},
  };
  std::unique_ptr<EntryDeflater> compressors;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(folder / "source", c.bytes);
    TextRecordSink sink;
    CountingPacing pacing;
    const MadeRecord made =
        RecordMaker(Compressor::kZlib, c.withPrevious ? previous.get() : nullptr, c.digest,
                    compressors)
            .Make(OpenRegularFileWithInfo(folder / "source"), sink, pacing);
    EXPECT_EQ(made.copied, c.copied);
    EXPECT_EQ(made.uncompressedSize, static_cast<std::int32_t>(c.bytes.size()));
    EXPECT_EQ(sink.uncompressedSize, made.uncompressedSize);
    EXPECT_TRUE(sink.data == testing::ZlibLevel9(c.bytes));
    EXPECT_EQ(sink.begun, 1);
    EXPECT_EQ(sink.ended, 1);
    EXPECT_EQ(made.sourceDigest, c.digest ? std::optional(DigestOf(c.bytes)) : std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "source").c_str(), &info), 0);
    EXPECT_TRUE(made.identity == SourceIdentity::Of(info));
    // Progress is told only of a source being deflated, up to its last byte.
    EXPECT_EQ(pacing.lastTaken, c.copied ? 0 : c.bytes.size());
  }
}

// A copy that cannot be finished (the package cut short under it, so its last piece cannot be
// read) is dropped whole, and the source deflated instead from its start.
TEST_F(RecordMakerTest, ACopyThatFailsIsAbandonedAndTheSourceDeflated) {
  const std::string kept = RandomBytes(2 * kSourcePieceBytes, 3);
  std::unique_ptr<PreviousPackage> previous = BuildPrevious(kept);
  ASSERT_NE(previous, nullptr);
  struct stat package {};
  ASSERT_EQ(::stat(PackagePath().c_str(), &package), 0);
  ASSERT_EQ(::truncate(PackagePath().c_str(), package.st_size - 1000), 0);
  std::unique_ptr<EntryDeflater> compressors;
  TextRecordSink sink;
  CountingPacing pacing;
  const MadeRecord made = RecordMaker(Compressor::kZlib, previous.get(), true, compressors)
                              .Make(OpenRegularFileWithInfo(folder / "kept"), sink, pacing);
  EXPECT_FALSE(made.copied);
  EXPECT_EQ(sink.begun, 2);
  EXPECT_EQ(sink.abandoned, 1);
  EXPECT_EQ(sink.ended, 1);
  EXPECT_TRUE(sink.data == testing::ZlibLevel9(kept));
  EXPECT_EQ(made.sourceDigest, DigestOf(kept));
}

// The record kept in memory ahead of its step and the one streamed into the package are the
// same bytes, for every compressor, copied or deflated, held whole or streamed.
TEST_F(RecordMakerTest, MemoryAndPackageReceiveTheSameRecord) {
  const std::string kept = TextLike(kSourcePieceBytes / 2, 4);
  std::unique_ptr<PreviousPackage> previous = BuildPrevious(kept);
  ASSERT_NE(previous, nullptr);
  const std::vector<std::string> sources = {"", "a", kept, RandomBytes(kSourcePieceBytes + 3, 5)};
  for (const Compressor compressor :
       {Compressor::kZlib, Compressor::kFast, Compressor::kSmallest}) {
    // Past this the last source is streamed even by the compressors that hold sources whole.
    const Compressor limited = compressor.WithLargestWholeSource(kSourcePieceBytes);
    SCOPED_TRACE(CompressorName(compressor));
    std::unique_ptr<EntryDeflater> forMemory;
    std::unique_ptr<EntryDeflater> forPackage;
    for (const std::string& bytes : sources) {
      SCOPED_TRACE(bytes.size());
      WriteFileBytes(folder / "source", bytes);
      CountingPacing pacing;
      RecordBytes inMemory;
      MemoryRecordSink memory(inMemory);
      // The cache is of zlib's records: a build with another compressor never reads it.
      const PreviousPackage* const copyFrom =
          compressor == Compressor::kZlib ? previous.get() : nullptr;
      const MadeRecord madeInMemory =
          RecordMaker(limited, copyFrom, true, forMemory)
              .Make(OpenRegularFileWithInfo(folder / "source"), memory, pacing);

      const std::string packagePath = folder / "one-record";
      {
        SafeFileWriter file(packagePath);
        PackageWriter writer(file);
        PackageWriterSink package(writer);
        const MadeRecord madeInPackage =
            RecordMaker(limited, copyFrom, true, forPackage)
                .Make(OpenRegularFileWithInfo(folder / "source"), package, pacing);
        EXPECT_EQ(madeInPackage.copied, madeInMemory.copied);
        EXPECT_EQ(madeInPackage.sourceDigest, madeInMemory.sourceDigest);
        file.Commit();
      }
      // The package holds the two sizes, then the entry data.
      const std::string written = ReadFileBytes(packagePath);
      ASSERT_GE(written.size(), 8u);
      EXPECT_TRUE(written.substr(8) == std::string(inMemory.begin(), inMemory.end()));
      EXPECT_EQ(madeInMemory.copied, compressor == Compressor::kZlib && bytes == kept);
      EXPECT_LE(inMemory.size(), LargestRecordFor(bytes.size(), limited));
    }
  }
}

// A source that is shorter when read than when measured fails as a short read, whether it is
// read in pieces or into the room of a compressor that takes it whole; the compressors then make
// the next record as fresh ones do.
TEST_F(RecordMakerTest, ASourceThatShrinksWhileReadFailsAsAShortRead) {
  const std::string bytes = RandomBytes(3 * kSourcePieceBytes, 6);
  const std::string path = folder / "shrinking";
  for (const Compressor compressor : {Compressor::kZlib, Compressor::kFast}) {
    SCOPED_TRACE(CompressorName(compressor));
    std::unique_ptr<EntryDeflater> compressors;
    WriteFileBytes(path, bytes);
    TextRecordSink sink;
    HookedPacing shrink([&](int piece) {
      if (piece == 1) {
        ASSERT_EQ(::truncate(path.c_str(), kSourcePieceBytes + 10), 0);
      }
    });
    try {
      RecordMaker(compressor, nullptr, false, compressors)
          .Make(OpenRegularFileWithInfo(path), sink, shrink);
      ADD_FAILURE() << "no failure";
    } catch (const EReadError& failure) {
      EXPECT_EQ(failure.Message(), StreamReadError(0, path).Message());
    }
    EXPECT_EQ(sink.ended, 0);

    WriteFileBytes(path, TextLike(5000, 8));
    std::unique_ptr<EntryDeflater> fresh;
    EXPECT_TRUE(testing::DeflatedRecordOf(path, compressor, compressors) ==
                testing::DeflatedRecordOf(path, compressor, fresh));
  }
}

// What the pacing throws between pieces stops the record there; the next record is whole.
TEST_F(RecordMakerTest, AStopBetweenPiecesEndsTheRecordThere) {
  struct Stopped {};
  WriteFileBytes(folder / "source", RandomBytes(3 * kSourcePieceBytes, 7));
  WriteFileBytes(folder / "next", TextLike(kSourcePieceBytes + 9, 9));
  for (const Compressor compressor : {Compressor::kZlib, Compressor::kFast}) {
    SCOPED_TRACE(CompressorName(compressor));
    std::unique_ptr<EntryDeflater> compressors;
    TextRecordSink sink;
    int piecesSeen = 0;
    HookedPacing stop([&](int piece) {
      piecesSeen = piece;
      if (piece == 2) {
        throw Stopped{};
      }
    });
    EXPECT_THROW(RecordMaker(compressor, nullptr, false, compressors)
                     .Make(OpenRegularFileWithInfo(folder / "source"), sink, stop),
                 Stopped);
    EXPECT_EQ(piecesSeen, 2);
    EXPECT_EQ(sink.ended, 0);
    std::unique_ptr<EntryDeflater> fresh;
    EXPECT_TRUE(testing::DeflatedRecordOf(folder / "next", compressor, compressors) ==
                testing::DeflatedRecordOf(folder / "next", compressor, fresh));
  }
}

}  // namespace
}  // namespace tessor
