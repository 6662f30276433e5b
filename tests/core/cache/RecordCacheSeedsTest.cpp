// Every kept input of the record cache fuzzer, run in the normal suite: the seeds and each input
// the fuzzer once broke the parser with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/RecordCacheProperties.h"

namespace tessor {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RecordCacheSeeds, EveryKeptInputParsesWithoutBreakingARule) {
  const fs::path folder = TESSOR_CACHE_FUZZ_SEEDS;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    // Dot files (.gitattributes) describe the folder; they are not inputs.
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".")) {
      files.push_back(entry.path());
    }
  }
  ASSERT_FALSE(files.empty()) << "no inputs in " << folder;

  int parsed = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), fs::file_size(file));
    EXPECT_EQ(RecordCacheProblem(bytes, &parsed), "");
  }
  // Otherwise the rules on a parsed cache were never put to the test.
  EXPECT_GT(parsed, 0) << "no input parses after the format line";
}

}  // namespace
}  // namespace tessor
