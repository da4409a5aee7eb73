// The real skyhop program, headless, as a hostile user and a broken host treat it.

#include "skyhop_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

using hardening::Finished;
using hardening::SkyhopProcess;

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = folder.path();
        dir.pop_back();
    }
    void TearDown() override {
        if (HasFailure()) folder.keep();
    }
    std::map<std::string, std::string> env(const std::string& data = "data") const {
        return {{"SKYHOP_DATA_DIR", dir + "/" + data}, {"SDL_AUDIODRIVER", "dummy"}, {"SKYHOP_ASSETS", SKYHOP_TEST_ASSETS}};
    }
    test_support::TempDir folder;
    std::string dir;
};

// A polite stop at any moment, start-up included, ends the program as a quit does: a normal exit,
// and the summary line of a run that had begun.
TEST_F(ProgramTest, AStopSignalAtAnyMomentEndsTheProgramAsAQuit) {
    const int kStops = 12;
    for (int i = 0; i < kStops; ++i) {
        SCOPED_TRACE("stop " + std::to_string(i));
        SkyhopProcess p({"--headless", "--seed", "7", "--frames", "100000"}, env("data" + std::to_string(i)), dir,
                        "stop" + std::to_string(i));
        ASSERT_TRUE(p.started());
        // Spread over start-up (the first 0.75 s or so) and the first seconds of play; a signal
        // before main (the loader at work) cannot be caught by any program.
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + i * 150));
        p.signal(SIGTERM);
        const Finished f = p.wait();
        EXPECT_TRUE(f.exited) << "ended by signal " << f.status << "\n" << f.err;
        EXPECT_EQ(f.status, 0) << f.err;
        for (const std::string& line : hardening::linesStartingWith(f.out, "skyhop: mode="))
            EXPECT_NE(line.find("result="), std::string::npos) << line;
    }
}

}  // namespace
