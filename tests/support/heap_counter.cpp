/*
 * Replaces the program's global operator new and delete with malloc and free, passing each
 * allocation through noteAllocation(). That counts it and runs the hook only between start() and
 * stop(). The counters are atomics shared by all threads, while the hook guard is per thread.
 */
#include "heap_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<heap_counter::Hook> g_hook{nullptr};
thread_local bool t_inHook = false;

void noteAllocation() {
    // Allocations made by the hook itself are neither counted nor hooked, which prevents endless
    // recursion; other threads keep counting meanwhile.
    if (!g_counting.load(std::memory_order_relaxed) || t_inHook) return;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (heap_counter::Hook hook = g_hook.load(std::memory_order_relaxed)) {
        t_inHook = true;
        // The hook must return normally: a throw would skip the reset below and leave this thread
        // uncounted.
        hook();
        t_inHook = false;
    }
}
}  // namespace

namespace heap_counter {

void start() {
    g_allocations = 0;
    g_counting = true;
}

long stop() {
    g_counting = false;
    return g_allocations.load();
}

long count() {
    return g_allocations.load();
}

void setHook(Hook hook) {
    g_hook = hook;
}

}  // namespace heap_counter

// The replacement pair is malloc/free on purpose; gcc cannot see that through operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    noteAllocation();
    // malloc(0) may return null, which would look like a failure here, so a zero size asks for 1
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwards to the scalar form, so an array allocation is counted once.
    return operator new(size);
}
// The library's own algorithms ask for nothrow buffers (stable_sort): they pair with our delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
