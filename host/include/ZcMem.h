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

#endif // HOST_ZCMEM_H
