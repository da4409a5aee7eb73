// Sanitizer builds: LeakSanitizer looks for leaks once every test has run, before the process's
// exit handlers. At exit Mesa's EGL tears its displays down and unloads its driver, whose
// thread-local storage LeakSanitizer's tracer would then read after it is gone: now and then
// that memory is unmapped and the tracer faults (signal 11) although every check passed. Looked
// for here, the driver is still loaded; the exit-time look is not made a second time.
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckBeforeExit : public ::testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

::testing::Environment* const kLeakCheck = ::testing::AddGlobalTestEnvironment(new LeakCheckBeforeExit);

}  // namespace
