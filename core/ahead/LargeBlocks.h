#pragma once

namespace tessor {

// Makes the heap give blocks of 16 MiB and more back to the system as soon as they are freed.
// It changes the whole process's heap, so a program's main() asks for it once, before any
// thread starts; the core never does it on its own.
//
// Why: sources held whole and their records, made ahead on several threads, come and go in
// every size; the heap would otherwise keep what their peaks left between its live blocks, and
// the process would hold some 90 MiB past what the budget for work ahead counts (measured with
// fast on the benchmark's mixed corpus). Smaller blocks stay in the heap, where reusing them
// costs no page faults. Without the GNU C library, nothing is changed.
void GiveLargeBlocksBackWhenFreed() noexcept;

}  // namespace tessor
