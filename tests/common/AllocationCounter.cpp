/*
 * Replaces the global allocation operators so a test can count its own thread's heap allocations.
 * Constructing an AllocationCounter zeroes the count and turns counting on, every operator new
 * goes through allocate, and the destructor turns counting off. Both flags are thread_local, so
 * other threads' allocations are not counted.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc(0) may return null, which would read as failure, so a request for zero bytes asks for
    // one.
    if (size == 0)
        size = 1;
    if (void* p = std::malloc (size))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace toravel::test
{
AllocationCounter::AllocationCounter()
{
    // Zeroing before counting starts makes count() report only allocations made since this counter
    // was built.
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

std::size_t AllocationCounter::count() const { return allocations; }
} // namespace toravel::test

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow form turns allocate's bad_alloc into a null return.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
// Every operator new here takes its memory from malloc, so each delete gives it back with free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
