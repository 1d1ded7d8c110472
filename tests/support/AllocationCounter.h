#pragma once

#include <cstddef>
#include <cstdint>

/** Counts heap allocations (malloc, calloc, realloc and everything built on them, operator new
    included) made on the current thread while an instance is alive. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const;

    /** False in sanitizer builds, whose runtimes own malloc. */
    static bool isAvailable();

private:
    std::size_t startCount;
};

/** The most heap in use, over all threads, above what was in use at construction: exact where the
    resident size would count only the pages touched and keep what the allocator caches. */
class HeapHighWater
{
public:
    HeapHighWater();

    std::int64_t peakAboveStart() const;

    /** False in sanitizer builds, whose runtimes own malloc. */
    static bool isAvailable() { return ScopedAllocationCounter::isAvailable(); }

private:
    std::int64_t start;
};
