// The sanitizer build's leak scan against the thread-local blocks of a library loaded with dlopen:
// it must not fault on one that happens to begin 16 bytes into a page (the runtime once took the
// heap chunk's header there for an old C library's and read a hundred gigabytes from address
// 0x18; see tests/support/sanitizer_options.cpp), what such a block holds is not a leak, and a
// real leak is still reported.

#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kBlockBytes = 3 * sizeof(void*);  // the module's thread-local block
constexpr std::uintptr_t kPage = 4096;

using SlotsFn = void** (*)();

SlotsFn loadModule() {
    void* module = dlopen(SKYHOP_TLS_MODULE, RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "cannot load %s: %s\n", SKYHOP_TLS_MODULE, dlerror());
        _exit(3);
    }
    return reinterpret_cast<SlotsFn>(dlsym(module, "tlsModuleSlots"));
}

// Takes chunks of the block's size class until the next one, handed out in address order, begins
// 16 bytes into a page; then the block made on first use is that chunk.
void** blockSixteenBytesIntoAPage(SlotsFn slots) {
    static void* kept[1 << 16];
    std::size_t n = 0;
    std::uintptr_t step = 0;
    while (n < sizeof kept / sizeof kept[0]) {
        kept[n] = std::malloc(kBlockBytes);
        const auto at = reinterpret_cast<std::uintptr_t>(kept[n]);
        if (n > 0) step = at - reinterpret_cast<std::uintptr_t>(kept[n - 1]);
        ++n;
        if (n > 1 && step > 0 && step < kPage && (at + step) % kPage == 16) break;
    }
    void** block = slots();
    if (reinterpret_cast<std::uintptr_t>(block) % kPage != 16) {
        std::fprintf(stderr, "the block landed at %p, not 16 bytes into a page\n", static_cast<void*>(block));
        _exit(4);
    }
    return block;
}

void* volatile lastMade = nullptr;

__attribute__((noinline)) void loseABlock() {
    lastMade = std::malloc(77);
    lastMade = nullptr;
}

// Overwrites the stack below the caller, where a copy of a lost pointer might linger.
__attribute__((noinline)) void scrubStack() {
    volatile char scratch[16384];
    std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
}

bool exitedNonZero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST(LeakScanDeathTest, AThreadLocalBlockSixteenBytesIntoAPageIsScannedWithoutAFault) {
    EXPECT_EXIT(
        {
            void** block = blockSixteenBytesIntoAPage(loadModule());
            block[0] = std::malloc(100);  // held by the block alone: reachable
            std::fprintf(stderr, "block at %p\n", static_cast<void*>(block));
            __lsan_do_leak_check();
            std::fprintf(stderr, "scanned\n");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "scanned");
}

TEST(LeakScanDeathTest, ALostBlockIsStillReported) {
    EXPECT_EXIT(
        {
            void** block = loadModule()();
            block[0] = std::malloc(100);
            loseABlock();
            scrubStack();
            __lsan_do_leak_check();
            _exit(0);
        },
        exitedNonZero, "Direct leak of 77 byte");
}

}  // namespace
