// Crash safety of the saved records: a child process saves in a loop and is killed with SIGKILL
// at random instants; every following load must find valid records, old or new, never the
// defaults that a broken or half-written text would leave.

#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "platform/user_default.h"
#include "records_test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

namespace {

// The records of save number k: every field derived from k, so a mixed or torn text shows.
void setRecords(PLXGameManager& m, int k) {
    m.normalScoreEt->playCount = k;
    m.normalScoreEt->highScore = k * 0.5;
    m.normalScoreEt->totalScore = k * 0.25;
    m.hardScoreEt->maxCombo = k;
    m.timeScoreEt->highScore = k * 0.125;
    m.commonEt->isOver100m = (k % 2) == 1;
}

// Whether the loaded records are those of one save; false (with the reason) otherwise.
::testing::AssertionResult consistent(PLXGameManager& m) {
    const int k = m.normalScoreEt->playCount;
    if (m.normalScoreEt->highScore != k * 0.5 || m.normalScoreEt->totalScore != k * 0.25 ||
        m.hardScoreEt->maxCombo != k || m.timeScoreEt->highScore != k * 0.125 ||
        m.commonEt->isOver100m != ((k % 2) == 1)) {
        return ::testing::AssertionFailure() << "records of different saves mixed at k=" << k;
    }
    return ::testing::AssertionSuccess();
}

[[noreturn]] void saveForever() {
    kit::setLogToStderr(false);
    kit::AutoreleasePool pool;
    kit::UserDefault::purge();
    PLXGameManager m;
    m.loadData();
    for (int k = m.normalScoreEt->playCount + 1;; ++k) {
        setRecords(m, k);
        m.saveData();
    }
}

TEST(SaveCrashSafetyTest, KilledWhileSavingLeavesValidRecords) {
    records_test::TempDir dir;
    records_test::useWritableFolder(dir.path());
    {
        PLXGameManager first;
        setRecords(first, 1);
        first.saveData();
    }

    std::mt19937 rng(20240607u);
    std::uniform_int_distribution<int> delayMicros(0, 6000);
    const int kKills = 240;
    int lastK = 1;
    const auto start = std::chrono::steady_clock::now();
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) saveForever();
        ::usleep(static_cast<useconds_t>(delayMicros(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        kit::AutoreleasePool pool;
        kit::UserDefault::purge();
        PLXGameManager m;
        kit::ScopedLogCapture log;
        m.loadData();
        ASSERT_TRUE(log.lines().empty()) << "after kill " << kill << ": " << log.lines()[0];
        ASSERT_TRUE(consistent(m)) << "after kill " << kill;
        ASSERT_GE(m.normalScoreEt->playCount, lastK) << "after kill " << kill << ": an older text came back";
        lastK = m.normalScoreEt->playCount;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d kills in %.2f s; %d saves survived\n", kKills, seconds, lastK - 1);
    // The children did save: the test is not passing on the first text alone.
    EXPECT_GT(lastK, kKills / 4);

    // No store file was ever found unreadable and put aside.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos) << entry.path();
    }
}

}  // namespace
