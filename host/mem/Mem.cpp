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
#include <string>
#include <sys/mman.h>
#include <unistd.h>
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
