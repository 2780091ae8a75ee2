#pragma once
// How picture memory is asked of the system: the heap's thresholds and the
// page size. Both are hints; a system without them changes nothing.

#include <cstddef>

namespace orvel {

// Blocks of `largeBlock` bytes and more are mapped outside the heap, and the
// heap keeps up to `keptSlack` free bytes at its top instead of giving them back.
void SetHeapThresholds(std::size_t largeBlock, std::size_t keptSlack);

// Asks for large pages behind the block [`block`, `block` + `bytes`).
void PreferLargePages(void* block, std::size_t bytes);

} // namespace orvel
