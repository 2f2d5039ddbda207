// The most heap memory held at once while a piece of work runs, beyond what was held when it began: how tests
// show that a claim in hostile input (a length, a picture size) reserves nothing until its bytes exist. Counted
// by the sanitizers' allocation hooks, which see every malloc of the process, the libraries' too; `make test`
// runs every suite under AddressSanitizer or ThreadSanitizer. A build without them has no hooks, and the
// measurement reports that it could not be made.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PSALM_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PSALM_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef PSALM_ALLOCATION_HOOKS
// The sanitizer runtimes' own interface (sanitizer/allocator_interface.h, which g++ does not install).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(void const volatile*, size_t), void (*free_hook)(void const volatile*));
size_t __sanitizer_get_allocated_size(void const volatile* block);
}
#endif

namespace allocationPeakDetail {

inline std::atomic<bool> g_counting { false };
inline std::atomic<int64_t> g_held { 0 };
inline std::atomic<int64_t> g_peak { 0 };

inline void Count(int64_t change)
{
    int64_t held = g_held.fetch_add(change, std::memory_order_relaxed) + change;
    for (int64_t peak = g_peak.load(std::memory_order_relaxed); held > peak;) {
        if (g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed))
            break;
    }
}

#ifdef PSALM_ALLOCATION_HOOKS
inline void OnMalloc(void const volatile*, size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        Count(static_cast<int64_t>(size));
}

// Blocks taken before the measurement began lower the count when freed during it, as they should: the peak is
// of what the work held beyond the start.
inline void OnFree(void const volatile* block)
{
    if (g_counting.load(std::memory_order_relaxed) && block)
        Count(-static_cast<int64_t>(__sanitizer_get_allocated_size(block)));
}

// The hooks stay for the process: the sanitizers offer no way to remove them. Installed once for all
// measurements, here rather than in the template, of which every caller has its own copy.
inline bool InstallHooks()
{
    static bool const installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}
#endif

} // namespace allocationPeakDetail

// Runs the work and gives its peak in bytes; nothing without the hooks. Measurements do not nest, and other
// threads' allocations meanwhile count too.
template <typename Work> std::optional<size_t> AllocationPeakDuring(Work&& work)
{
#ifdef PSALM_ALLOCATION_HOOKS
    using namespace allocationPeakDetail;
    if (!InstallHooks())
        return std::nullopt;
    g_held = 0;
    g_peak = 0;
    g_counting = true;
    work();
    g_counting = false;
    return static_cast<size_t>(g_peak.load());
#else
    work();
    return std::nullopt;
#endif
}
