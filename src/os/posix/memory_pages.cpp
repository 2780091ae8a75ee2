/*
 * Tunes glibc's allocator: blocks of at least largeBlock bytes get their own mappings, and free
 * heap top beyond keptSlack goes back to the system, both clamped to INT_MAX for mallopt;
 * PreferLargePages asks for huge pages where the macro exists.
 */
#include "os/memory_pages.h"

#include <climits>

#include <malloc.h>
#include <sys/mman.h>

namespace orvel {

void SetHeapThresholds(std::size_t largeBlock, std::size_t keptSlack) {
#ifdef M_TRIM_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, int(largeBlock < INT_MAX ? largeBlock : INT_MAX));
    mallopt(M_TRIM_THRESHOLD, int(keptSlack < INT_MAX ? keptSlack : INT_MAX));
#else
    (void)largeBlock;
    (void)keptSlack;
#endif
}

void PreferLargePages(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    (void)madvise(block, bytes, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace orvel
