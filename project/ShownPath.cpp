#include "project/ShownPath.h"

namespace tessor {
namespace {

// A byte 10xxxxxx continues a UTF-8 sequence; the cut goes before the byte that started it.
bool ContinuesSequence(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// The longest UTF-8 sequence is four bytes: a cut looks back at most three.
constexpr std::size_t kMostContinuationBytes = 3;

}  // namespace

std::string_view ShownPathPart(std::string_view path) {
  if (!PathShownCut(path)) {
    return path;
  }
  std::size_t cut = kLongestShownPathBytes;
  for (std::size_t back = 0; back < kMostContinuationBytes && ContinuesSequence(path[cut]);
       ++back) {
    --cut;
  }
  // Only a sequence's first byte (11xxxxxx) makes the cut a split; continuation bytes after
  // anything else are no UTF-8 at all, and are cut where the bound is.
  if (static_cast<unsigned char>(path[cut]) < 0xC0U) {
    cut = kLongestShownPathBytes;
  }
  return path.substr(0, cut);
}

}  // namespace tessor
