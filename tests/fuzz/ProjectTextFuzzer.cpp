// Feeds arbitrary bytes to the project file decoder and loads the result into a small list, the
// way " load project" does, then deletes part of it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/ProjectTextProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = tessor::ProjectTextProblem(
      std::string_view(reinterpret_cast<const char*>(data), size), tessor::kFuzzListRoom);
  if (!problem.empty()) {
    std::fprintf(stderr, "project text: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
