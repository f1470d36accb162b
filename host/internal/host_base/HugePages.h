// HugePages.h - large blocks laid on huge pages.
//
// On virtual machines the first touch of every small page is a costly exit
// to the host; a list the host fills by the hundred megabytes (the temporary
// vectors of a triangulation) takes its blocks from here so that a fresh
// block costs one fault per 2 MB instead of one per 4 kB.
#ifndef HOST_BASE_HUGEPAGES_H
#define HOST_BASE_HUGEPAGES_H

#include <cstddef>

#include "host_base_export.h"

namespace hostmem {

// The size and alignment of a huge page.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// A block of bytes (rounded up to whole huge pages) aligned to a huge page
// and advised to be laid on huge pages; freed with std::free. Throws
// std::bad_alloc when there is no memory. The advice is only a hint: where
// it is refused the block is an ordinary one.
HOST_BASE_EXPORT void* allocHugeBlock(std::size_t bytes);

} // namespace hostmem

#endif // HOST_BASE_HUGEPAGES_H
