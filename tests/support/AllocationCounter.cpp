#include "AllocationCounter.h"

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define ZELMORTIX_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ZELMORTIX_SANITIZED 1
#endif

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

inline void noteAllocation()
{
    if (counting)
        ++allocations;
}
} // namespace

ScopedAllocationCounter::ScopedAllocationCounter() : startCount (allocations) { counting = true; }
ScopedAllocationCounter::~ScopedAllocationCounter() { counting = false; }
std::size_t ScopedAllocationCounter::count() const { return allocations - startCount; }

#ifndef ZELMORTIX_SANITIZED
bool ScopedAllocationCounter::isAvailable() { return true; }

// glibc's own entry points; defining the public names here interposes every caller in the
// process, JUCE's HeapBlock and libstdc++'s operator new included.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* memory, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (memory, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** memory, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    *memory = __libc_memalign (alignment, size);
    return *memory != nullptr ? 0 : 12; // ENOMEM
}
}
#else
bool ScopedAllocationCounter::isAvailable() { return false; }
#endif
