/*
 * Replaces the C allocation functions so tests can count the allocations one thread makes while a
 * ScopedAllocationCounter lives, and follow live and peak heap bytes over all threads for
 * HeapHighWater. The wrappers forward to glibc's __libc_ functions, raise the per-thread count
 * only while counting is set, and add or subtract each block's usable size on shared atomics,
 * lifting the peak whenever live bytes pass it. Sanitizer builds define none of this, and
 * isAvailable returns false.
 */
#include "AllocationCounter.h"

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define ZELMORTIX_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ZELMORTIX_SANITIZED 1
#endif

#include <atomic>
#include <cerrno>
#include <malloc.h>

namespace
{
// Per thread, so only allocations on the thread that built the counter are counted.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

std::atomic<std::int64_t> liveHeapBytes { 0 };
std::atomic<std::int64_t> peakHeapBytes { 0 };

inline void noteAllocation()
{
    if (counting)
        ++allocations;
}

inline void* noteAllocated (void* memory)
{
    if (memory == nullptr)
        return memory;

    // Usable size rather than the requested size, so free, which has only the pointer, subtracts
    // exactly what was added.
    const auto size = (std::int64_t) malloc_usable_size (memory);
    const auto live = liveHeapBytes.fetch_add (size, std::memory_order_relaxed) + size;
    auto peak = peakHeapBytes.load (std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads peak, so the loop stops once the peak is at least
    // live, whichever thread raised it.
    while (live > peak && ! peakHeapBytes.compare_exchange_weak (peak, live, std::memory_order_relaxed))
    {
    }
    return memory;
}

inline void noteFreed (void* memory)
{
    if (memory != nullptr)
        liveHeapBytes.fetch_sub ((std::int64_t) malloc_usable_size (memory), std::memory_order_relaxed);
}
} // namespace

// allocations keeps running across counters, so count is the difference from its value at
// construction.
ScopedAllocationCounter::ScopedAllocationCounter() : startCount (allocations) { counting = true; }
ScopedAllocationCounter::~ScopedAllocationCounter() { counting = false; }
std::size_t ScopedAllocationCounter::count() const { return allocations - startCount; }

// Resets the shared peak to current live bytes: start 1000 and a later peak of 1500 give 500.
HeapHighWater::HeapHighWater() : start (liveHeapBytes.load()) { peakHeapBytes.store (start); }
std::int64_t HeapHighWater::peakAboveStart() const { return peakHeapBytes.load() - start; }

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
void __libc_free (void*);

void* malloc (std::size_t size)
{
    noteAllocation();
    return noteAllocated (__libc_malloc (size));
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return noteAllocated (__libc_calloc (count, size));
}

void* realloc (void* memory, std::size_t size)
{
    noteAllocation();
    // Read before the call, since a moved block is gone afterwards.
    const auto before = memory != nullptr ? (std::int64_t) malloc_usable_size (memory) : 0;
    auto* moved = __libc_realloc (memory, size);
    // A failed realloc leaves the block as it was; one to size 0 frees it.
    if (moved != nullptr || size == 0)
    {
        // Old size out, new size in: growing 32 to 64 usable bytes adds 32 net.
        liveHeapBytes.fetch_sub (before, std::memory_order_relaxed);
        noteAllocated (moved);
    }
    return moved;
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return noteAllocated (__libc_memalign (alignment, size));
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    return memalign (alignment, size);
}

int posix_memalign (void** memory, std::size_t alignment, std::size_t size)
{
    *memory = memalign (alignment, size);
    return *memory != nullptr ? 0 : ENOMEM;
}

void free (void* memory)
{
    noteFreed (memory);
    __libc_free (memory);
}
}
#else
bool ScopedAllocationCounter::isAvailable() { return false; }
#endif
