#pragma once
// Counts the process's operator new calls while counting is on, for tests and benchmarks that
// hold a path to "no heap use once warm". Linking the heap_counter object library replaces the
// global operator new and delete of the program (malloc and free underneath).

namespace heap_counter {

/// Called on each counted allocation, never from inside itself (a hook may allocate).
using Hook = void (*)();

/// Zeroes the count and starts counting.
void start();
/// Stops counting; returns the allocations since start().
long stop();
/// The allocations counted so far.
long count();
/// A hook for every counted allocation (null: none), e.g. to record where it came from.
void setHook(Hook hook);

}  // namespace heap_counter
