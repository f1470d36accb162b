// Mem.cpp - the host allocator.
//
// A thin layer over the C allocator: its only job is that every library
// allocates and frees cross-boundary arrays through one pair of functions.
#include "ZcMem.h"

#include <cstdlib>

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
