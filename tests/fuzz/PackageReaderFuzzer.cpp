// Feeds arbitrary bytes to the package reader the way list, verify and extract use it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/Exception.h"
#include "core/format/PackageReader.h"
#include "core/io/MemoryByteSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tessor::MemoryByteSource source(
      std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const tessor::PackageReader reader(source);
    reader.HeaderProblems();
    for (std::size_t i = 0; i < reader.Records().size(); ++i) {
      const tessor::RecordLocation& record = reader.Records()[i];
      // Every record must lie inside the input, and inflating must never hand out more than
      // the record claims, however the bytes lie.
      if (record.EndOffset() > size) {
        std::abort();
      }
      std::uint64_t handedOut = 0;
      try {
        reader.InflateRecord(i, [&](const std::uint8_t*, std::size_t count) {
          handedOut += count;
          if (record.uncompressedSize < 0 ||
              handedOut > static_cast<std::uint64_t>(record.uncompressedSize)) {
            std::abort();
          }
        });
      } catch (const tessor::Exception&) {
        // A damaged record; the next ones are still read, as verify does.
      }
    }
  } catch (const tessor::Exception&) {
    // Not a package, or cut in its header: the reader said so, which is all we ask.
  }
  return 0;
}
