/*
 * Counts the usable bytes of each block the malloc family hands out or takes back while a PeakHeap
 * is alive, and keeps the highest running total. Each replacement calls glibc's own function and
 * passes the result through Count, so when counting is off each call costs one flag test. The
 * constructor zeroes both totals before raising the flag, and the destructor lowers it.
 */
#include "bench/peakHeap.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <malloc.h>

// glibc's own allocator, under the names it exports for programs that wrap it.
extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
void* __libc_memalign(size_t alignment, size_t bytes);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> s_counting { false };
// Signed, because freeing a block taken before counting began subtracts from it and can take it
// below zero. s_peak starts at zero, so a negative total is never recorded.
std::atomic<int64_t> s_held { 0 };
std::atomic<int64_t> s_peak { 0 };

void Count(void* block, int64_t sign)
{
    if (!block || !s_counting.load(std::memory_order_relaxed))
        return;
    int64_t change = sign * static_cast<int64_t>(malloc_usable_size(block));
    int64_t held = s_held.fetch_add(change, std::memory_order_relaxed) + change;
    // Raises s_peak to held unless another thread has already raised it higher. A failed exchange
    // reloads peak: with held 300 and peak moved from 200 to 400 in the meantime, the loop ends
    // leaving 400.
    for (int64_t peak = s_peak.load(std::memory_order_relaxed); held > peak;)
        if (s_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed))
            break;
}

void* Taken(void* block)
{
    Count(block, 1);
    return block;
}

} // namespace

extern "C" {

void* malloc(size_t bytes)
{
    return Taken(__libc_malloc(bytes));
}

void* calloc(size_t count, size_t bytes)
{
    return Taken(__libc_calloc(count, bytes));
}

void* realloc(void* block, size_t bytes)
{
    // The old block is uncounted before the call because it may be gone afterwards. With bytes
    // zero, a null result counts as the block released, so it stays uncounted.
    Count(block, -1);
    void* moved = __libc_realloc(block, bytes);
    if (moved)
        Count(moved, 1);
    else if (bytes != 0)
        Count(block, 1); // a failed realloc leaves the old block in place, still held
    return moved;
}

void* memalign(size_t alignment, size_t bytes)
{
    return Taken(__libc_memalign(alignment, bytes));
}

void* aligned_alloc(size_t alignment, size_t bytes)
{
    return Taken(__libc_memalign(alignment, bytes));
}

int posix_memalign(void** block, size_t alignment, size_t bytes)
{
    void* taken = __libc_memalign(alignment, bytes);
    if (!taken)
        return ENOMEM;
    *block = Taken(taken);
    return 0;
}

void free(void* block)
{
    Count(block, -1);
    __libc_free(block);
}
}

PeakHeap::PeakHeap()
{
    s_held = 0;
    s_peak = 0;
    s_counting = true;
}

PeakHeap::~PeakHeap()
{
    s_counting = false;
}

size_t PeakHeap::Peak() const
{
    return static_cast<size_t>(s_peak.load());
}
