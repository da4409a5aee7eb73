/*
 * Replaces the process's C and C++ allocation entry points with wrappers that note the call and
 * then hand it to glibc's allocator. A note does nothing until start() has recorded the executable
 * address ranges and switched counting on; after that it raises the total, and the own count too
 * if the call qualifies. With tracing also on, it stores the call stack in a fixed table, which
 * printSources() groups and prints. The state is global and shared by all threads, so the counters
 * and switches are atomic and nothing on the noting path asks for heap memory of its own.
 */
#include "counting_alloc.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

// glibc's own allocator under the names it exports for exactly this: wrapping malloc.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {
// Constant-initialised, so a wrapper can read it even when an allocation arrives before
// constructors have run.
std::atomic<bool> g_counting{false};
std::atomic<long> g_all{0}, g_mine{0};
// The code of this program and of the physics library the game steps (its allocations are the
// game's doing).
struct Range {
    // Half-open: start is inside the range, end is the first address past it.
    uintptr_t start = 0, end = 0;
};
Range g_own[8];
int g_ownRanges = 0;
bool g_found = false;

bool isOwnCaller(const void* address) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    for (int i = 0; i < g_ownRanges; ++i)
        if (a >= g_own[i].start && a < g_own[i].end) return true;
    return false;
}

// Where counted allocations came from, when tracing.
constexpr int kDepth = 14;
constexpr size_t kKept = 8192;
struct Stack {
    void* frames[kDepth];
    int depth;
    bool own;
};
Stack g_stacks[kKept];
std::atomic<size_t> g_kept{0};
std::atomic<bool> g_tracing{false};
// Set per thread while backtrace runs, so an allocation made by the unwinder does not enter
// trace() again and recurse.
thread_local bool t_inside = false;

void trace(bool own) {
    if (!g_tracing.load(std::memory_order_relaxed) || t_inside) return;
    t_inside = true;
    // The atomic increment gives each thread a slot of its own. The counter keeps rising when the
    // table is full, so 10000 traced calls still leave 8192 stacks, and readers must clamp it.
    const size_t i = g_kept.fetch_add(1, std::memory_order_relaxed);
    if (i < kKept) {
        g_stacks[i].depth = backtrace(g_stacks[i].frames, kDepth);
        g_stacks[i].own = own;
    }
    t_inside = false;
}

inline void noteMalloc(const void* caller) {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    g_all.fetch_add(1, std::memory_order_relaxed);
    const bool own = isOwnCaller(caller);
    if (own) g_mine.fetch_add(1, std::memory_order_relaxed);
    trace(own);
}

// C++ allocations are all ours in steady play: Mesa's C++ parts only run while compiling shaders.
inline void noteNew() {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    g_all.fetch_add(1, std::memory_order_relaxed);
    g_mine.fetch_add(1, std::memory_order_relaxed);
    trace(true);
}

// Falls back in steps: "?" if the address lies in no loaded object, the object's file name in
// brackets if no symbol is known, otherwise the symbol, demangled where possible.
std::string nameOf(void* address) {
    Dl_info info;
    if (!dladdr(address, &info)) return "?";
    if (!info.dli_sname) {
        const char* file = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
        return std::string("[") + (file ? file + 1 : "?") + "]";
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : info.dli_sname;
    std::free(demangled);
    return name.substr(0, name.find('('));
}

// Called by dl_iterate_phdr once per loaded object; returning 0 keeps the iteration going.
int findText(dl_phdr_info* info, size_t, void* first) {
    // The first object is the program itself.
    const bool program = *static_cast<bool*>(first);
    *static_cast<bool*>(first) = false;
    if (!program && !(info->dlpi_name && std::strstr(info->dlpi_name, "libbox2d"))) return 0;
    for (int i = 0; i < info->dlpi_phnum && g_ownRanges < 8; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        // Segment addresses are relative to the load base: base 0x10000 with p_vaddr 0x400 and
        // p_memsz 0x200 gives 0x10400 up to 0x10600.
        g_own[g_ownRanges].start = info->dlpi_addr + ph.p_vaddr;
        g_own[g_ownRanges].end = g_own[g_ownRanges].start + ph.p_memsz;
        ++g_ownRanges;
    }
    return 0;
}
}  // namespace

namespace counting_alloc {

void start() {
    // The ranges are collected once, before counting is on, so isOwnCaller() reads a finished
    // table. Kept stacks are not cleared here, unlike the counts.
    if (!g_found) {
        g_found = true;
        bool first = true;
        dl_iterate_phdr(findText, &first);
    }
    g_all = 0;
    g_mine = 0;
    g_counting = true;
}

Counts stop() {
    g_counting = false;
    return {g_all.load(), g_mine.load()};
}

void setTracing(bool on) {
    if (on) {
        void* warm[2];
        backtrace(warm, 2);  // loads the unwinder before anything is traced
    }
    g_tracing = on;
}

void printSources(FILE* out, int top) {
    // Tracing pauses because the strings and map built below allocate too; the former setting is
    // restored at the end.
    const bool was = g_tracing.exchange(false);
    const size_t n = std::min(g_kept.load(), kKept);
    std::map<std::string, int> bySource;
    for (size_t i = 0; i < n; ++i) {
        std::string chain = g_stacks[i].own ? "own: " : "all: ";
        // Shows at most five frames, from index 2 on. Stacks that give the same text are merged
        // into one source.
        for (int d = 2, shown = 0; d < g_stacks[i].depth && shown < 5; ++d, ++shown)
            chain += (shown ? " < " : "") + nameOf(g_stacks[i].frames[d]);
        ++bySource[chain];
    }
    std::vector<std::pair<int, std::string>> sorted;
    for (auto& [chain, count] : bySource) sorted.push_back({count, chain});
    // Reverse iterators sort the largest count first.
    std::sort(sorted.rbegin(), sorted.rend());
    std::fprintf(out, "allocation sources (%zu traced):\n", n);
    for (int i = 0; i < top && i < int(sorted.size()); ++i)
        std::fprintf(out, "  %5d  %s\n", sorted[size_t(i)].first, sorted[size_t(i)].second.c_str());
    g_tracing = was;
}

}  // namespace counting_alloc

extern "C" {
void* malloc(size_t size) {
    // The return address must be taken in the wrapper itself; inside noteMalloc it would no longer
    // point at the code that called malloc.
    noteMalloc(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    noteMalloc(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    noteMalloc(__builtin_return_address(0));
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t size) {
    noteMalloc(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    noteMalloc(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    noteMalloc(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, size);
    // Reports failure by return value and leaves the caller's pointer untouched.
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    noteNew();
    // Goes straight to glibc rather than through malloc above, so one new is counted once. A size
    // of 0 becomes 1, since new must return a non-null pointer.
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    noteNew();
    return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
