// The setting that chooses the compressor: where it lies and what it may hold.
#include "core/settings/CompressorSetting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "core/base/Errors.h"
#include "core/format/Compressor.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor {
namespace {

using testing::WriteFileBytes;

// The first folder is used only when it is an absolute path. A null or relative one falls back to
// .config under the home folder, and with neither folder there is no path at all.
TEST(CompressorSettingTest, TheFileLiesBesideTheDefaultPassword) {
  EXPECT_EQ(CompressorSettingPath("/x/conf", "/home/u"), "/x/conf/tessor/compressor");
  EXPECT_EQ(CompressorSettingPath(nullptr, "/home/u"), "/home/u/.config/tessor/compressor");
  EXPECT_EQ(CompressorSettingPath("relative", "/home/u"), "/home/u/.config/tessor/compressor");
  EXPECT_EQ(CompressorSettingPath(nullptr, nullptr), std::nullopt);
}

// All steps share one path, so their order matters: the rows overwrite the file, unlink then frees
// the name for the missing-file check, and only after that can mkdir take it.
TEST(CompressorSettingTest, TheFileNamesOneCompressor) {
  testing::TemporaryFolder folder;
  const std::string path = folder / "compressor";
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<Compressor> compressor;  // nullopt: refused
  };
  // One LF or CRLF at the end is tolerated, and what remains must be a lowercase name exactly.
  // "fast\n\n" still holds "fast\n" once one line end is gone, so it is refused.
  const Case cases[] = {
      {"zlib", "zlib", Compressor::kZlib},
      {"fast with lf", "fast\n", Compressor::kFast},
      {"smallest with crlf", "smallest\r\n", Compressor::kSmallest},
      {"empty", "", std::nullopt},
      {"two line ends", "fast\n\n", std::nullopt},
      {"blank before", " fast", std::nullopt},
      {"upper case", "FAST", std::nullopt},
      {"a level", "9", std::nullopt},
      {"long", std::string(100, 'f'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, c.bytes);
    if (c.compressor) {
      EXPECT_EQ(ReadCompressorSettingFile(path), *c.compressor);
    } else {
      // Catching by hand lets the message be checked along with the type. ADD_FAILURE runs only if
      // the call returns, and an exception of another type escapes the catch and fails the test.
      try {
        ReadCompressorSettingFile(path);
        ADD_FAILURE() << "accepted";
      } catch (const EReadError& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "The compressor setting \"" + path + "\" holds neither zlib, fast nor smallest");
      }
    }
  }
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_EQ(ReadCompressorSettingFile(path), Compressor::kZlib);  // no setting made
  // A folder under this name is a failure to open, reported with a different class from the
  // EReadError that wrong content gives.
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  EXPECT_THROW(ReadCompressorSettingFile(path), EFOpenError);
}

}  // namespace
}  // namespace tessor
