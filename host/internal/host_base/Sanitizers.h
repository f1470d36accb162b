// Sanitizers.h - whether the build runs under a sanitizer with an allocator
// of its own (address or memory). The host then leaves every allocation to
// it, one each and as the C library makes them, so that a use after free or
// out of bounds is caught where it happens.
#ifndef HOST_BASE_SANITIZERS_H
#define HOST_BASE_SANITIZERS_H

#if defined(__SANITIZE_ADDRESS__)
#define HOST_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define HOST_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifndef HOST_SANITIZER_ALLOCATOR
#define HOST_SANITIZER_ALLOCATOR 0
#endif

#endif
