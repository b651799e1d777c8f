/*
 * Counts the heap allocations made on the calling thread while at least one AllocationGuard lives
 * there. Each guard raises a thread-local depth for its lifetime and records the running count
 * when it is built, and allocations() returns what has been added since. Outside sanitizer builds
 * the global new and delete operators are replaced, so that each call made at a depth above zero
 * adds one. In those builds memory comes from malloc or aligned_alloc and goes back through free.
 */
#include "tests/support/AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int guardDepth = 0;
thread_local std::size_t guardedAllocations = 0;
} // namespace

AllocationGuard::AllocationGuard() noexcept : before (guardedAllocations)
{
    ++guardDepth;
}
AllocationGuard::~AllocationGuard()
{
    --guardDepth;
}
std::size_t AllocationGuard::allocations() const noexcept
{
    return guardedAllocations - before;
}

#if TARNWICK_SANITIZED
// The sanitizers' own allocation functions stay in place: nothing is counted.
bool AllocationGuard::isCounting() noexcept
{
    return false;
}
#else
bool AllocationGuard::isCounting() noexcept
{
    return true;
}

namespace
{
void* allocate (std::size_t size)
{
    if (guardDepth > 0)
        ++guardedAllocations;
    // A zero-byte request takes one byte, since malloc(0) may return null, which would read as a
    // failure.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (guardDepth > 0)
        ++guardedAllocations;
    const auto a = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a multiple of the alignment: 10 bytes at an alignment of
    // 16 round up to 16.
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (guardDepth > 0)
        ++guardedAllocations;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    // Forwards to the nothrow single-object form, so the allocation is counted once.
    return operator new (size, tag);
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
#endif
