// ZcMem.h - the host allocator shared by every library and plug-in.
//
// Arrays that cross a library boundary (terrain arrays, polygon outputs) are
// taken from this allocator and given back to it, whoever made them, so that
// the owner can change hands without the two sides agreeing on a C run time.
#ifndef HOST_ZCMEM_H
#define HOST_ZCMEM_H

#include <cstddef>

#include "host_base_export.h"

// Returns size bytes of uninitialised memory, or null when none is left.
// A size of 0 gives a valid, unique pointer that zcdbFree accepts.
HOST_BASE_EXPORT void* zcdbAlloc(std::size_t size);
// Grows or shrinks a block from zcdbAlloc, keeping its contents; null when
// none is left (the old block is then still valid).
HOST_BASE_EXPORT void* zcdbRealloc(void* p, std::size_t size);
// Gives back a block from zcdbAlloc; null is ignored.
HOST_BASE_EXPORT void zcdbFree(void* p);

// Asks for huge pages under the whole 2 MB pages of the block [p, p + bytes)
// when it holds at least 4 MB and has not been touched yet. On a virtual
// machine the first touch of every small page is a costly exit to the host,
// and the suite fills arrays of a hundred megabytes right after it allocates
// them. Only a hint: a refusal (no transparent huge pages) costs speed,
// never memory or results.
HOST_BASE_EXPORT void hostAdviseHugePages(const void* p, std::size_t bytes);

// For the first lines of a program's main: where the system lays memory on
// huge pages only when asked (transparent huge pages in "madvise" mode),
// starts the program again, as it was started (argv), with the C allocator
// told to ask for them for its heap, which the allocator reads only when a
// program starts. A drawing is millions of small records, and on a virtual
// machine the first touch of every small page is a costly exit to the host.
// Returns when there is nothing to do: the program runs so already, the
// environment says otherwise for the allocator's heap, the system gives
// huge pages everywhere or nowhere, or the program cannot be started again.
HOST_BASE_EXPORT void hostRestartWithHugePageHeap(char** argv);

#endif // HOST_ZCMEM_H
