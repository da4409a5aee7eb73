// A storm of host callbacks: host threads reserve every kind of callback while the game thread
// plays frames, replays them and has its loop stopped and restarted. Every reservation is replayed
// exactly once, results carry the values of one reservation (the latest stored, as the bridge
// keeps one result of each kind), and the loop ends running. Run under ThreadSanitizer by the tsan
// stage of scripts/test; SKYHOP_STORM_RESERVATIONS sets the size (1000000 by hand).

#include "Data/PLXScoreInfoEntity.h"
#include "Managers/NotificationDialogValue.h"
#include "Managers/NotificationVideoAdsValue.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "TestOsUtils.h"
#include "game_fixture.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/director.h"
#include "core/notification_center.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

long reservationsWanted() {
    const char* v = std::getenv("SKYHOP_STORM_RESERVATIONS");
    const long n = v && *v ? std::strtol(v, nullptr, 10) : 0;
    return n > 0 ? n : 60000;
}

// The bound of the host stand-in: millions of calls keep a flat memory.
TEST(CallbackStorm, TheHostStandInKeepsABoundedRecord) {
    TestOsUtils* os = TestOsUtils::instance();
    os->reset();
    const size_t n = TestOsUtils::kMaxKeptCalls * 2 + 7;
    for (size_t i = 0; i < n; ++i) os->isOsIos();
    os->isOsAmazon();
    const auto calls = os->calls();
    EXPECT_EQ(calls.size(), TestOsUtils::kMaxKeptCalls);
    EXPECT_EQ(os->droppedCalls(), n + 1 - TestOsUtils::kMaxKeptCalls);
    EXPECT_EQ(calls.back().name, "isOsAmazon") << "the latest calls are the ones kept";
    EXPECT_EQ(os->callCount("isOsIos"), n);
    os->reset();
    EXPECT_EQ(os->callCount("isOsIos"), 0u);
}

TEST(CallbackStorm, EveryReservationIsReplayedOnceAndTheLoopEndsRunning) {
    kit::setLogToStderr(false);
    TestOsUtils* os = TestOsUtils::instance();
    os->reset();
    PLXGameManager* manager = PLXMainManager::getGameManager();
    manager->getScoreEt(kGameModeNormal)->highScore = 12.5;  // so that a rank submission submits
    kit::Director* director = kit::Director::getInstance();
    director->startAnimation();

    std::map<std::string, long> replayed;  // game thread only
    long pairsBroken = 0;
    int observerTag = 0;
    const char* counted[] = {NOTIFICATION_CLOSE_INTERSTITIAL_ADS, NOTIFICATION_START_VIDEO_ADS,
                             NOTIFICATION_CLOSE_VIDEO_ADS};
    for (const char* name : counted) {
        std::string n = name;
        kit::NotificationCenter::getInstance()->addObserver(&observerTag, n, [&replayed, n](kit::Ref*) { ++replayed[n]; });
    }
    kit::NotificationCenter::getInstance()->addObserver(&observerTag, NOTIFICATION_RESULT_DIALOG, [&](kit::Ref* payload) {
        ++replayed[NOTIFICATION_RESULT_DIALOG];
        auto* v = dynamic_cast<NotificationDialogValue*>(payload);
        // Reserved with ok = tag is odd: values of two reservations would show here.
        if (!v || (v->getTag() % 2 == 1) != (v->getIsOk() == 1)) ++pairsBroken;
    });
    kit::NotificationCenter::getInstance()->addObserver(&observerTag, NOTIFICATION_RESULT_VIDEO_ADS, [&](kit::Ref* payload) {
        ++replayed[NOTIFICATION_RESULT_VIDEO_ADS];
        if (!dynamic_cast<NotificationVideoAdsValue*>(payload)) ++pairsBroken;
    });

    const int kThreads = 4;
    const int kKinds = 6;
    const long rounds = (reservationsWanted() + kThreads * kKinds - 1) / (kThreads * kKinds) * kKinds;
    std::atomic<int> finished{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t) {
        hosts.emplace_back([t, rounds, &finished] {
            for (long r = 0; r < rounds; ++r) test_support::reserveStormEntry(t, r, kKinds);
            ++finished;
        });
    }

    const long frames = test_support::playWhileHostsReserve(finished, kThreads);
    for (auto& h : hosts) h.join();
    kit::NotificationCenter::getInstance()->removeAllObservers(&observerTag);

    const long each = kThreads * rounds / kKinds;
    EXPECT_EQ(replayed[NOTIFICATION_RESULT_DIALOG], each);
    EXPECT_EQ(replayed[NOTIFICATION_START_VIDEO_ADS], each);
    EXPECT_EQ(replayed[NOTIFICATION_RESULT_VIDEO_ADS], each);
    EXPECT_EQ(replayed[NOTIFICATION_CLOSE_VIDEO_ADS], each);
    EXPECT_EQ(replayed[NOTIFICATION_CLOSE_INTERSTITIAL_ADS], each);
    // Each rank replay submits the normal board and the total.
    EXPECT_EQ(os->callCount("submitRankData"), static_cast<size_t>(2 * each));
    EXPECT_EQ(pairsBroken, 0);
    EXPECT_EQ(os->pendingCount(), 0u);
    EXPECT_GT(frames, 0);

    // The loop ends running: every stop had its start, whatever the order of the threads.
    EXPECT_EQ(manager->controlType, kControlTypeNone);
    EXPECT_TRUE(manager->isAnimation);
    EXPECT_TRUE(director->isAnimating());
    manager->getScoreEt(kGameModeNormal)->highScore = 0;
    os->reset();
    kit::setLogToStderr(true);
}

}  // namespace
