#pragma once

#include <cstddef>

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
