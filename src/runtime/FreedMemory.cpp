#include "runtime/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kq {

void returnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    // glibc maps blocks above this size on their own and unmaps them when freed. Left to itself
    // it raises the limit to the largest block freed so far (up to 32 MiB), after which blocks of
    // that size come from the heap and stay there. A fixed limit keeps them mapped.
    constexpr int kLargeBlock = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

void giveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace kq
