// Sanitizer builds: LeakSanitizer looks for leaks once every test has run, before the process's
// exit handlers. At exit Mesa's EGL tears its displays down and unloads its driver; looked for
// here, the driver is still loaded and what it keeps is reachable from its own data rather than
// reported with no symbol. The exit-time look is not made a second time. (The tracer's fault that
// this was first taken for is mended by sanitizer_options.cpp.)
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckBeforeExit : public ::testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

::testing::Environment* const kLeakCheck = ::testing::AddGlobalTestEnvironment(new LeakCheckBeforeExit);

}  // namespace
