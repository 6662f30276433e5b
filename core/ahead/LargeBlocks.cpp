#include "core/ahead/LargeBlocks.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tessor {

void GiveLargeBlocksBackWhenFreed() noexcept {
#ifdef __GLIBC__
  // Setting the same threshold again changes nothing, so a second call is harmless.
  ::mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
}

}  // namespace tessor
