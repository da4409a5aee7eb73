// Crash safety of the saved records: a child process saves in a loop and is killed with SIGKILL
// at random instants; every following load must find valid records, old or new, never the
// defaults that a broken or half-written text would leave.

#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "platform/user_default.h"
#include "temp_dir.h"
#include "game_fixture.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Saves k = 1 + the loaded count, k + 1, ... for ever, telling the parent through fd each k whose
// save has returned.
[[noreturn]] void saveForever(int fd) {
    kit::setLogToStderr(false);
    kit::AutoreleasePool pool;
    kit::UserDefault::purge();
    PLXGameManager m;
    m.loadData();
    for (int k = m.normalScoreEt->playCount + 1;; ++k) {
        setRecords(m, k);
        m.saveData();
        if (::write(fd, &k, sizeof k) != static_cast<ssize_t>(sizeof k)) std::_Exit(2);
    }
}

// The last k the child reported before it died, or 0. Waits up to 20 s for a first report when
// first is set (a loaded machine can take long over its first fsync).
int lastReported(int fd, bool first) {
    int last = 0;
    for (bool wait = first;; wait = false) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, wait ? 20000 : 0) <= 0) return last;
        int k = 0;
        const ssize_t n = ::read(fd, &k, sizeof k);
        if (n != static_cast<ssize_t>(sizeof k)) return last;  // the child is gone (EOF)
        last = k;
        if (first) return last;
    }
}

TEST(SaveCrashSafetyTest, KilledWhileSavingLeavesValidRecords) {
    test_support::TempDir dir;
    test_support::useWritableFolder(dir.path());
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
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            saveForever(fds[1]);
        }
        ::close(fds[1]);
        // Kill at a random instant of the save loop, once a save of this child has gone through,
        // however slow the machine's disk is today.
        int saved = lastReported(fds[0], true);
        ::usleep(static_cast<useconds_t>(delayMicros(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        saved = std::max(saved, lastReported(fds[0], false));
        ::close(fds[0]);
        ASSERT_GT(saved, 0) << "after kill " << kill << ": the child never finished a save";

        kit::AutoreleasePool pool;
        kit::UserDefault::purge();
        PLXGameManager m;
        kit::ScopedLogCapture log;
        m.loadData();
        ASSERT_TRUE(log.lines().empty()) << "after kill " << kill << ": " << log.lines()[0];
        ASSERT_TRUE(consistent(m)) << "after kill " << kill;
        ASSERT_GE(m.normalScoreEt->playCount, lastK) << "after kill " << kill << ": an older text came back";
        // A save that returned before the kill is on the disk.
        ASSERT_GE(m.normalScoreEt->playCount, saved) << "after kill " << kill << ": a finished save was lost";
        lastK = m.normalScoreEt->playCount;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d kills in %.2f s; %d saves survived\n", kKills, seconds, lastK - 1);
    // Every child finished a save before it was killed: the test is not passing on the first text.
    EXPECT_GT(lastK, kKills);

    // No store file was ever found unreadable and put aside.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos) << entry.path();
    }
}

}  // namespace
