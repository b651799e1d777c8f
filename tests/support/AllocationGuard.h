#pragma once

#include <cstddef>

// Counts heap allocations made on this thread while a guard is alive. The test executable
// replaces the global allocation functions to do so.
class AllocationGuard
{
public:
    AllocationGuard() noexcept;
    ~AllocationGuard();

    std::size_t allocations() const noexcept;

    // False in sanitizer builds, which keep their own allocation functions: tests skip then.
    static bool isCounting() noexcept;

private:
    std::size_t before;
};
