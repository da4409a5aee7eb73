#pragma once
// Counts every heap allocation of the process while counting is on, on every thread, the GL
// driver's included: linking counting_alloc.cpp into a program replaces malloc, calloc, realloc,
// the aligned allocations and operator new with counting ones over glibc's allocator (the
// program exports them with -rdynamic, so the libraries it loads allocate through them too).
// "Own" allocations are operator new calls (only our code allocates through it in steady play)
// and C allocations called from the program's own code or the physics library it steps.

#include <cstdio>

namespace counting_alloc {

struct Counts {
    long all = 0;  ///< every allocation of the process
    long own = 0;  ///< of which the program's own (engine, game, demo player)
};

/// Zeroes the counts and starts counting.
void start();
/// Stops counting; the allocations since start().
Counts stop();
/// With true, the call stacks of counted allocations are kept (the first few thousand).
void setTracing(bool on);
/// The most frequent sources of the kept stacks.
void printSources(FILE* out, int top);

}  // namespace counting_alloc
