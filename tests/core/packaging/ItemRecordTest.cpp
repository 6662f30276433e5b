// An item's step looks at its path once, as it begins, and that look decides whether the item is
// there: a file found then but gone, or changed into something that cannot be read, when it is
// opened fails the step's open; other bytes at the same name are what the package holds.
#include "core/packaging/ItemRecord.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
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

TEST(ItemRecordTest, APathChangedSinceTheStepsLookIsOpenedAsItIsNow) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> change;
    // Empty: the step fails with EFOpenError "Cannot open file "<path>". <failure>".
    std::optional<ItemRecordKind> kind;
    const char* failure;
    std::uint64_t recordBytes;  // written to the package
  } cases[] = {
      {"removed", [](const std::string& path) { ::unlink(path.c_str()); }, std::nullopt,
       "No such file or directory", 0},
      {"a folder now",
       [](const std::string& path) {
         ::unlink(path.c_str());
         ::mkdir(path.c_str(), 0700);
       },
       std::nullopt, "Is a directory", 0},
      {"a FIFO now",
       [](const std::string& path) {
         ::unlink(path.c_str());
         ::mkfifo(path.c_str(), 0600);
       },
       std::nullopt, "Not a regular file", 0},
      // Sizes (8 bytes) and the zlib stream of "other".
      {"other bytes now", [](const std::string& path) { WriteFileBytes(path, "other"); },
       ItemRecordKind::kDeflated, "", 8 + 13},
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
      try {
        WriteItemRecord(tools, 0, source, look, pacing);
        ADD_FAILURE() << "no failure";
      } catch (const EFOpenError& failure) {
        EXPECT_EQ(failure.Message(),
                  "Cannot open file \"" + source + "\". " + std::string(c.failure));
      }
    }
    EXPECT_EQ(file.Offset(), c.recordBytes);
  }
}

}  // namespace
}  // namespace tessor
