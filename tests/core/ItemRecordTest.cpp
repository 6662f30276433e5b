// An item's step looks at its path once, as it begins; what has happened to the path by the time
// the record is made decides as a later look would have.
#include "core/build/ItemRecord.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "core/base/Errors.h"
#include "core/format/EntryDeflater.h"
#include "core/format/PackageWriter.h"
#include "core/io/SafeFileWriter.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::WriteFileBytes;

TEST(ItemRecordTest, APathChangedSinceTheStepsLookCountsAsItIsNow) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> change;
    std::optional<ItemRecordKind> kind;  // nullopt: the step fails with EFOpenError
    std::uint64_t recordBytes;           // written to the package
  } cases[] = {
      {"removed", [](const std::string& path) { ::unlink(path.c_str()); }, ItemRecordKind::kMissing,
       0},
      {"a folder now",
       [](const std::string& path) {
         ::unlink(path.c_str());
         ::mkdir(path.c_str(), 0700);
       },
       ItemRecordKind::kMissing, 0},
      {"a FIFO now",
       [](const std::string& path) {
         ::unlink(path.c_str());
         ::mkfifo(path.c_str(), 0600);
       },
       std::nullopt, 0},
      // Sizes (8 bytes) and the zlib stream of "other".
      {"other bytes now", [](const std::string& path) { WriteFileBytes(path, "other"); },
       ItemRecordKind::kDeflated, 8 + 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TemporaryFolder folder;
    const std::string source = folder / "source";
    WriteFileBytes(source, "the bytes the step saw");
    SafeFileWriter file(folder / "package");
    PackageWriter writer(file);
    std::unique_ptr<EntryDeflater> deflater;
    ItemRecordTools tools{writer, file, deflater, nullptr, nullptr, Compressor::kZlib};
    const ItemPacing pacing{[](std::uint64_t) {}, [] {}};

    const ItemLook look = LookAtItem(source);
    ASSERT_TRUE(look.there);
    c.change(source);
    if (c.kind) {
      EXPECT_EQ(WriteItemRecord(tools, 0, source, look, pacing), *c.kind);
    } else {
      EXPECT_THROW(WriteItemRecord(tools, 0, source, look, pacing), EFOpenError);
    }
    EXPECT_EQ(file.Offset(), c.recordBytes);
  }
}

}  // namespace
}  // namespace tessor
