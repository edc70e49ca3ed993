#pragma once
// How the process keeps freed memory. A Compute of a large traverse allocates and frees a few
// megabytes; by default glibc hands the top of the heap back to the system after each free, and
// the next Compute pays a page fault for every page again (several microseconds each on virtual
// machines). Keeping up to 64 MiB costs nothing a desktop program would notice.

namespace vm {

/// Keeps up to 64 MiB of freed heap with the process (glibc only; elsewhere nothing).
void KeepFreedMemory();

} // namespace vm
