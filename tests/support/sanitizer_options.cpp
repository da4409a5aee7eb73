// Sanitizer build: the runtime's defaults for every program of the build (a test, a host, a
// benchmark); ASAN_OPTIONS still sets any of them for one run.
//
// intercept_tls_get_addr=0: the leak scan takes each thread's dynamic thread-local blocks (those
// of a library loaded with dlopen, such as Mesa's LLVM) from its own record of __tls_get_addr,
// and that record guesses a block's bounds from a header an old C library put in front of it.
// Our C library has no such header: the block is an ordinary heap chunk, and when it happens to
// begin 16 bytes into a page, the sanitizer's own chunk header is read as {size, start} and the
// scan runs from a small number over a hundred gigabytes ("Tracer caught signal 11", addr a few
// bytes or pages into the address space). Without the record the blocks are still looked at:
// the dynamic linker allocated them, and what it allocates is reachable (use_ld_allocations).
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
