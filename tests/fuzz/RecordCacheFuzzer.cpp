// Feeds arbitrary bytes to the record cache's parser, as a build reads the file it finds in the
// user's cache folder: anything may be there, cut short, edited by hand or left by another
// version.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/RecordCacheProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem =
      tessor::RecordCacheProblem(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "record cache: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
