// Host threads reserve callbacks and stop and restart the frame loop while the game thread replays
// and runs frames: no entry is lost or replayed twice (a reservation merged into a waiting entry of
// its kind, when the list is full, replays with it), and each dialog result replays with the tag
// and answer of one reservation. Run under ThreadSanitizer by the tsan build.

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
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(BridgeThreadsTest, HostThreadsReserveWhileTheGameThreadReplays) {
    kit::setLogToStderr(false);
    TestOsUtils* os = TestOsUtils::instance();
    os->reset();
    PLXGameManager* manager = PLXMainManager::getGameManager();
    kit::Director* director = kit::Director::getInstance();
    director->startAnimation();

    // Game thread only: the observers count what was replayed.
    std::map<std::string, int> replayed;
    int pairsBroken = 0;
    int observerTag = 0;
    const char* counted[] = {NOTIFICATION_CLOSE_INTERSTITIAL_ADS, NOTIFICATION_START_VIDEO_ADS,
                             NOTIFICATION_CLOSE_VIDEO_ADS, NOTIFICATION_RESULT_VIDEO_ADS};
    for (const char* name : counted) {
        std::string n = name;
        kit::NotificationCenter::getInstance()->addObserver(&observerTag, n, [&replayed, n](kit::Ref*) { ++replayed[n]; });
    }
    kit::NotificationCenter::getInstance()->addObserver(
        &observerTag, NOTIFICATION_RESULT_DIALOG, [&](kit::Ref* payload) {
            ++replayed[NOTIFICATION_RESULT_DIALOG];
            auto* v = dynamic_cast<NotificationDialogValue*>(payload);
            // Tags are reserved with ok = tag is odd: a pair from two reservations shows here.
            if (!v || (v->getTag() % 2 == 1) != (v->getIsOk() == 1)) ++pairsBroken;
        });

    // Reservations a full list merged into a waiting entry replay with it (one notification).
    auto merged = [os](CallbackType type) { return static_cast<int>(os->mergedCallbacks(type)); };
    const int mergedBefore[] = {merged(kCallbackResultDialog), merged(kCallbackShowVideoAds), merged(kCallbackResultVideoAds),
                                merged(kCallbackCloseVideoAds), merged(kCallbackCloseAdsInterstitial)};
    const int kThreads = 4;
    const int kRounds = 1500;  // per thread, each round reserves one entry
    std::atomic<int> finished{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t) {
        hosts.emplace_back([t, &finished] {
            for (int r = 0; r < kRounds; ++r) test_support::reserveStormEntry(t, r, 5);
            ++finished;
        });
    }

    // The game thread: frames and replays until the hosts are done and nothing waits.
    test_support::playWhileHostsReserve(finished, kThreads);
    for (auto& h : hosts) h.join();
    kit::NotificationCenter::getInstance()->removeAllObservers(&observerTag);

    const int each = kThreads * kRounds / 5;
    EXPECT_EQ(replayed[NOTIFICATION_RESULT_DIALOG] + merged(kCallbackResultDialog) - mergedBefore[0], each);
    EXPECT_EQ(replayed[NOTIFICATION_START_VIDEO_ADS] + merged(kCallbackShowVideoAds) - mergedBefore[1], each);
    EXPECT_EQ(replayed[NOTIFICATION_RESULT_VIDEO_ADS] + merged(kCallbackResultVideoAds) - mergedBefore[2], each);
    EXPECT_EQ(replayed[NOTIFICATION_CLOSE_VIDEO_ADS] + merged(kCallbackCloseVideoAds) - mergedBefore[3], each);
    EXPECT_EQ(replayed[NOTIFICATION_CLOSE_INTERSTITIAL_ADS] + merged(kCallbackCloseAdsInterstitial) - mergedBefore[4], each);
    EXPECT_EQ(pairsBroken, 0);
    EXPECT_EQ(os->pendingCount(), 0u);

    // Whatever order the threads ran in, the loop ends in a state the machine allows.
    EXPECT_EQ(manager->isAnimation, manager->controlType == kControlTypeNone);
    EXPECT_EQ(director->isAnimating(), manager->isAnimation);
    manager->startAnimation(manager->controlType);
    os->reset();
    kit::setLogToStderr(true);
}

}  // namespace
