// Mem.cpp - the host allocator.
//
// A thin layer over the C allocator, so that every library allocates and
// frees cross-boundary arrays through one pair of functions; and the large
// blocks laid on huge pages (host_base/HugePages.h).
#include "ZcMem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "host_base/HugePages.h"

void* zcdbAlloc(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

void* zcdbRealloc(void* p, std::size_t size)
{
    return std::realloc(p, size == 0 ? 1 : size);
}

void zcdbFree(void* p)
{
    std::free(p);
}

void hostAdviseHugePages(const void* p, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    using hostmem::kHugePage;
    if (p == nullptr || bytes < 2 * kHugePage)
        return;
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t start = (a + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (a + bytes) & ~(kHugePage - 1);
    // Refused where transparent huge pages are off: only speed is lost.
    if (end > start)
        (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void* hostmem::allocHugeBlock(std::size_t bytes)
{
    const std::size_t rounded =
        (std::max<std::size_t>(bytes, 1) + kHugePage - 1) & ~(kHugePage - 1);
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p)
        throw std::bad_alloc();
    hostAdviseHugePages(p, rounded);
    return p;
}
