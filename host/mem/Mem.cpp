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
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "host_base/HugePages.h"
#include "host_base/PageBlocks.h"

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

void hostRestartWithHugePageHeap(char** argv)
{
#if defined(__linux__)
    constexpr const char* kTunable = "glibc.malloc.hugetlb";
    const char* before = std::getenv("GLIBC_TUNABLES");
    if (argv == nullptr || argv[0] == nullptr || (before && std::strstr(before, kTunable)))
        return;
    std::string mode;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), mode);
    if (mode.find("[madvise]") == std::string::npos)
        return;
    // The program's own file, also when it was started by a relative name
    // from another folder.
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return;
    self[n] = '\0';
    const std::string saved = before ? before : "";
    const std::string tunables =
        saved.empty() ? std::string(kTunable) + "=1" : saved + ":" + kTunable + "=1";
    if (::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0)
        return;
    ::execv(self, argv);
    // Not started again: the program goes on as it was started.
    if (before)
        (void)::setenv("GLIBC_TUNABLES", saved.c_str(), 1);
    else
        (void)::unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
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

namespace {

// A block the heap gave when the system gave no pages is aligned to
// kPageBlockAlign, never to a page, with the address the heap gave just
// before it.
std::size_t pageSize()
{
#if defined(__linux__)
    static const std::size_t size = std::size_t(::sysconf(_SC_PAGESIZE));
    return size;
#else
    return 4096;
#endif
}

void* heapBlock(std::size_t bytes)
{
    void* raw = std::malloc(bytes + 3 * hostmem::kPageBlockAlign);
    if (!raw)
        throw std::bad_alloc();
    std::uintptr_t at =
        (reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*) + hostmem::kPageBlockAlign - 1) &
        ~std::uintptr_t(hostmem::kPageBlockAlign - 1);
    if (at % pageSize() == 0)
        at += hostmem::kPageBlockAlign;
    void* block = reinterpret_cast<void*>(at);
    static_cast<void**>(block)[-1] = raw;
    std::memset(block, 0, bytes);
    return block;
}

} // namespace

void* hostmem::allocPageBlock(std::size_t bytes)
{
    bytes = std::max<std::size_t>(bytes, 1);
#if defined(__linux__)
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED)
        return p;
#endif
    // No pages to be had (the host is at its ceiling): what the heap holds
    // free may still serve, as it serves every other allocation.
    return heapBlock(bytes);
}

void hostmem::freePageBlock(void* p, std::size_t bytes) noexcept
{
    if (p == nullptr)
        return;
    if (reinterpret_cast<std::uintptr_t>(p) % pageSize() != 0) {
        std::free(static_cast<void**>(p)[-1]);
        return;
    }
#if defined(__linux__)
    (void)::munmap(p, std::max<std::size_t>(bytes, 1));
#else
    (void)bytes;
#endif
}

void hostmem::releaseFreeHeap() noexcept
{
#if defined(__GLIBC__)
    (void)::malloc_trim(0);
#endif
}
