// PageBlocks.h - blocks taken from the system by the page, outside the C
// allocator's heap.
//
// The records the host keeps for as long as a drawing lives (an object's
// slot, whatever becomes of the object) are made among the objects
// themselves as a command runs. Were they taken from the heap, a command
// that made millions of entities and was taken back would leave them
// scattered through the memory its entities gave back: free, but in pieces
// too small for what comes next, and still counted against the host's
// ceiling. Taken from pages of their own, they leave the heap whole, and
// the allocator can give it back.
#ifndef HOST_BASE_PAGEBLOCKS_H
#define HOST_BASE_PAGEBLOCKS_H

#include <cstddef>

#include "host_base_export.h"

namespace hostmem {

// A block of at least bytes, zeroed, aligned to 64 bytes (to a page when
// the system gave it); given back with freePageBlock and the same size.
// When the system gives no pages (the host is at its memory ceiling) the
// block comes from the heap, where memory given back to it may still be
// free; std::bad_alloc when neither has room.
HOST_BASE_EXPORT void* allocPageBlock(std::size_t bytes);
HOST_BASE_EXPORT void freePageBlock(void* p, std::size_t bytes) noexcept;

// The alignment every page block has.
constexpr std::size_t kPageBlockAlign = 64;

// Gives the memory the C allocator holds free back to the system: the
// free end of its heap, and the free pages inside it. Costs a walk of the
// allocator's free lists; for after much was freed at once.
HOST_BASE_EXPORT void releaseFreeHeap() noexcept;

// The allocator of a list the host keeps as long as a drawing lives and
// that grows with what commands make (the handle table, the lists of
// chunks): its storage comes from page blocks too.
template <class T> struct PageAllocator {
    using value_type = T;
    PageAllocator() = default;
    template <class U> PageAllocator(const PageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocPageBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freePageBlock(p, n * sizeof(T)); }
    template <class U> bool operator==(const PageAllocator<U>&) const noexcept { return true; }
};

} // namespace hostmem

#endif // HOST_BASE_PAGEBLOCKS_H
