// Keeps freed heap memory with the process, so that one Compute after another does not fault
// fresh pages in.
#include "base/MemoryPolicy.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vm {

void KeepFreedMemory()
{
#if defined(__GLIBC__)
    constexpr int kKeepBytes = 64 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeepBytes);
    mallopt(M_TOP_PAD, 1024 * 1024); // grow the heap in 1 MiB steps
    // Setting the trim threshold fixes glibc's mmap threshold at 128 KiB, and a block mapped on
    // its own is unmapped when freed: the result rows of a large traverse would come back as
    // fresh pages on every Compute. Blocks up to 32 MiB come from the heap and stay.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

} // namespace vm
