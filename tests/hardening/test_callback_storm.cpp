// A storm of host callbacks: host threads reserve every kind of callback while the game thread
// plays frames, replays them and has its loop stopped and restarted. Every reservation is replayed
// exactly once (or merged, when the list is full, into a waiting entry of its kind that replays), results carry the values of one reservation (the latest stored, as the bridge
// keeps one result of each kind), and the loop ends running. Run under ThreadSanitizer by the tsan
// stage of scripts/test; SKYHOP_STORM_RESERVATIONS sets the size (1000000 by hand).

#include "Data/PLXScoreInfoEntity.h"
#include "Managers/NotificationDialogValue.h"
#include "Managers/NotificationVideoAdsValue.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "TestOsUtils.h"
#include "game_fixture.h"
#include "log_lines.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/director.h"
#include "core/notification_center.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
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

    auto merged = [os](CallbackType type) { return static_cast<long>(os->mergedCallbacks(type)); };
    const CallbackType kinds[] = {kCallbackResultDialog, kCallbackShowVideoAds, kCallbackResultVideoAds,
                                  kCallbackCloseVideoAds, kCallbackCloseAdsInterstitial, kCallbackSubmitRankData};
    std::map<CallbackType, long> mergedBefore;
    for (CallbackType k : kinds) mergedBefore[k] = merged(k);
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

    // A reservation that found the list full and merged into a waiting entry of its kind replays
    // with that entry: replayed and merged add up to what was reserved.
    std::map<CallbackType, long> m;
    for (CallbackType k : kinds) m[k] = merged(k) - mergedBefore[k];
    const long each = kThreads * rounds / kKinds;
    EXPECT_EQ(replayed[NOTIFICATION_RESULT_DIALOG] + m[kCallbackResultDialog], each);
    EXPECT_EQ(replayed[NOTIFICATION_START_VIDEO_ADS] + m[kCallbackShowVideoAds], each);
    EXPECT_EQ(replayed[NOTIFICATION_RESULT_VIDEO_ADS] + m[kCallbackResultVideoAds], each);
    EXPECT_EQ(replayed[NOTIFICATION_CLOSE_VIDEO_ADS] + m[kCallbackCloseVideoAds], each);
    EXPECT_EQ(replayed[NOTIFICATION_CLOSE_INTERSTITIAL_ADS] + m[kCallbackCloseAdsInterstitial], each);
    // Each rank replay submits the normal board and the total.
    EXPECT_EQ(os->callCount("submitRankData"), static_cast<size_t>(2 * (each - m[kCallbackSubmitRankData])));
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

// Eight host threads reserve every kind for as long as a phone's frames might not run (the
// activity paused, a slow GL thread): the list stays bounded, the burst is logged once, and the
// answers the game waits for come through with their values.
TEST(CallbackStorm, AStormWithoutFramesStaysBoundedAndKeepsWhatTheGameWaitsFor) {
    kit::setLogToStderr(false);
    TestOsUtils* os = TestOsUtils::instance();
    os->reset();
    kit::Director::getInstance()->startAnimation();
    const CallbackType kinds[] = {kCallbackResultDialog, kCallbackShowVideoAds, kCallbackResultVideoAds,
                                  kCallbackCloseVideoAds, kCallbackCloseAdsInterstitial, kCallbackSubmitRankData};
    size_t mergedBefore = 0;
    for (CallbackType k : kinds) mergedBefore += os->mergedCallbacks(k);
    const int kThreads = 8;
    const long kEach = 25000;  // per thread: 200,000 reservations, 200 times the bound
    for (int burst = 0; burst < 2; ++burst) {
        SCOPED_TRACE("burst " + std::to_string(burst));
        kit::ScopedLogCapture log;
        std::vector<std::thread> hosts;
        for (int t = 0; t < kThreads; ++t) {
            hosts.emplace_back([os, t, &kinds] {
                for (long r = 0; r < kEach; ++r) {
                    const CallbackType k = kinds[(r + t) % 6];
                    if (k == kCallbackResultDialog) {
                        os->reserveResultDialog(1000 + t, true);
                    } else if (k == kCallbackResultVideoAds) {
                        os->reserveResultVideoAds(true);
                    } else {
                        os->reserveCallback(k);
                    }
                }
            });
        }
        for (auto& h : hosts) h.join();
        // The answers the game waits for, reserved last, into a full list.
        os->reserveResultVideoAds(false);
        os->reserveResultDialog(4242, false);
        const size_t pending = os->pendingCount();
        EXPECT_LE(pending, OsUtils::kMaxPendingCallbacks + 6);
        size_t merged = 0;
        for (CallbackType k : kinds) merged += os->mergedCallbacks(k);
        EXPECT_EQ(merged - mergedBefore + pending, static_cast<size_t>(kThreads * kEach + 2))
            << "every reservation waits or was merged into a waiting one";
        mergedBefore = merged;
        EXPECT_EQ(test_support::linesContaining(log, "host callbacks wait for the game; more of a kind").size(), 1u);

        // The frames catch up, a share at a time, and the last answers are those replayed.
        long lastTag = 0, lastOk = -1;
        int videoResults = 0;
        bool lastVideo = true;
        int observerTag = 0;
        auto* center = kit::NotificationCenter::getInstance();
        center->addObserver(&observerTag, NOTIFICATION_RESULT_DIALOG, [&](kit::Ref* payload) {
            if (auto* v = dynamic_cast<NotificationDialogValue*>(payload)) {
                lastTag = v->getTag();
                lastOk = v->getIsOk();
            }
        });
        center->addObserver(&observerTag, NOTIFICATION_RESULT_VIDEO_ADS, [&](kit::Ref* payload) {
            ++videoResults;
            if (auto* v = dynamic_cast<NotificationVideoAdsValue*>(payload)) lastVideo = v->getSuccess();
        });
        int frames = 0;
        while (os->pendingCount() > 0 && frames < 1000) {
            const size_t before = os->pendingCount();
            kit::AutoreleasePool pool;
            os->invokeCallback();
            EXPECT_LE(before - os->pendingCount(), OsUtils::kMaxReplayedPerFrame);
            EXPECT_LT(os->pendingCount(), before) << "a frame replayed nothing";
            ++frames;
        }
        center->removeAllObservers(&observerTag);
        EXPECT_EQ(os->pendingCount(), 0u);
        EXPECT_GE(frames, static_cast<int>(pending / OsUtils::kMaxReplayedPerFrame));
        EXPECT_EQ(lastTag, 4242);
        EXPECT_EQ(lastOk, 0);
        EXPECT_GE(videoResults, 1);
        EXPECT_FALSE(lastVideo);
    }
    PLXMainManager::getGameManager()->startAnimation(kControlTypeAds);
    os->reset();
    kit::setLogToStderr(true);
}

// What each frame replays, by notification name (the observers run on this thread).
struct ReplayLog {
    std::vector<std::vector<std::string>> frames;
    int tag = 0;
    explicit ReplayLog(std::function<void()> each = nullptr) {
        for (const char* name : {NOTIFICATION_CLOSE_INTERSTITIAL_ADS, NOTIFICATION_RESULT_DIALOG, NOTIFICATION_RESULT_VIDEO_ADS}) {
            const std::string n = name;
            kit::NotificationCenter::getInstance()->addObserver(&tag, n, [this, n, each](kit::Ref*) {
                frames.back().push_back(n);
                if (each) each();
            });
        }
    }
    ~ReplayLog() { kit::NotificationCenter::getInstance()->removeAllObservers(&tag); }
    void frame() {
        frames.emplace_back();
        kit::AutoreleasePool pool;
        TestOsUtils::instance()->invokeCallback();
    }
};

// More than one frame's share waits: a frame takes the oldest share and replays it newest first;
// the rest, all newer, follow in the next frame.
TEST(CallbackStorm, ABurstIsReplayedAShareAFrameOldestShareFirst) {
    kit::setLogToStderr(false);
    TestOsUtils* os = TestOsUtils::instance();
    os->reset();
    const size_t share = OsUtils::kMaxReplayedPerFrame;
    os->reserveResultDialog(7, true);
    for (size_t i = 1; i < share; ++i) os->reserveCallback(kCallbackCloseAdsInterstitial);
    os->reserveResultVideoAds(true);
    ReplayLog replay;
    replay.frame();
    replay.frame();
    replay.frame();
    ASSERT_EQ(replay.frames.size(), 3u);
    std::vector<std::string> first(share - 1, NOTIFICATION_CLOSE_INTERSTITIAL_ADS);
    first.push_back(NOTIFICATION_RESULT_DIALOG);
    EXPECT_EQ(replay.frames[0], first);
    EXPECT_EQ(replay.frames[1], std::vector<std::string>{NOTIFICATION_RESULT_VIDEO_ADS});
    EXPECT_TRUE(replay.frames[2].empty());
    os->reset();
    kit::setLogToStderr(true);
}

// A full list merges a reservation into a waiting entry of its kind. A video's close merged into
// an older close must still replay after the "shown" reserved before it, or the loop that "shown"
// stopped would stay stopped.
TEST(CallbackStorm, AMergedCloseStillFollowsTheVideoShownBeforeIt) {
    kit::setLogToStderr(false);
    TestOsUtils* os = TestOsUtils::instance();
    os->reset();
    PLXGameManager* manager = PLXMainManager::getGameManager();
    kit::Director* director = kit::Director::getInstance();
    director->startAnimation();
    ASSERT_EQ(manager->controlType, kControlTypeNone);
    const size_t mergedBefore = os->mergedCallbacks(kCallbackCloseVideoAds);
    // An older video's close waits at the front of a full list.
    os->reserveCallback(kCallbackCloseVideoAds);
    while (os->pendingCount() < OsUtils::kMaxPendingCallbacks) os->reserveCallback(kCallbackCloseAdsInterstitial);
    // Then a video is shown and closed while the list is full.
    os->reserveCallback(kCallbackShowVideoAds);
    os->reserveCallback(kCallbackCloseVideoAds);
    EXPECT_EQ(os->mergedCallbacks(kCallbackCloseVideoAds) - mergedBefore, 1u);
    long frames = 0;
    while (os->pendingCount() > 0 && frames < 1000) {
        kit::AutoreleasePool pool;
        os->invokeCallback();
        director->mainLoop();
        ++frames;
    }
    EXPECT_EQ(os->pendingCount(), 0u);
    EXPECT_EQ(manager->controlType, kControlTypeNone);
    EXPECT_TRUE(manager->isAnimation);
    EXPECT_TRUE(director->isAnimating());
    director->startAnimation();
    os->reset();
    kit::setLogToStderr(true);
}

// Handlers that take long (a host's slow leaderboard, a busy phone): a frame stops replaying
// when its time is spent, and the entries left replay in the next frames in the same order.
TEST(CallbackStorm, AFrameStopsReplayingWhenItsTimeIsSpent) {
    kit::setLogToStderr(false);
    TestOsUtils* os = TestOsUtils::instance();
    os->reset();
    const int n = 20;
    const auto slow = std::chrono::microseconds(static_cast<long>(OsUtils::kReplayBudgetMs * 1000 / 2));
    for (int i = 0; i < n; ++i) os->reserveResultDialog(i, i % 2 == 1);
    ReplayLog replay([slow] { std::this_thread::sleep_for(slow); });
    for (int f = 0; f < n && os->pendingCount() > 0; ++f) replay.frame();
    size_t total = 0;
    for (const auto& frame : replay.frames) {
        EXPECT_GE(frame.size(), 1u) << "every frame replays at least one";
        total += frame.size();
    }
    EXPECT_EQ(total, static_cast<size_t>(n));
    ASSERT_FALSE(replay.frames.empty());
    EXPECT_LT(replay.frames[0].size(), static_cast<size_t>(n)) << "one frame replayed the whole slow burst";
    EXPECT_GT(replay.frames.size(), 1u);
    os->reset();
    kit::setLogToStderr(true);
}

// A handful of callbacks stays in the frame it was reserved for even when every handler alone
// takes longer than the budget (an emulated or sanitised build, a busy phone): the budget only
// spreads out what is more than a handful.
TEST(CallbackStorm, AHandfulOfSlowCallbacksReplaysInOneFrame) {
    kit::setLogToStderr(false);
    TestOsUtils* os = TestOsUtils::instance();
    os->reset();
    const auto slow = std::chrono::microseconds(static_cast<long>(OsUtils::kReplayBudgetMs * 1500));
    const size_t handful = OsUtils::kMinReplayedPerFrame;
    for (size_t i = 0; i < handful; ++i) os->reserveResultDialog(static_cast<long>(i), true);
    ReplayLog replay([slow] { std::this_thread::sleep_for(slow); });
    replay.frame();
    ASSERT_EQ(replay.frames.size(), 1u);
    EXPECT_EQ(replay.frames[0].size(), handful);
    EXPECT_EQ(os->pendingCount(), 0u);
    // One more than the handful: the one over it waits for the next frame.
    for (size_t i = 0; i <= handful; ++i) os->reserveResultDialog(static_cast<long>(i), true);
    replay.frame();
    EXPECT_EQ(replay.frames[1].size(), handful);
    EXPECT_EQ(os->pendingCount(), 1u);
    os->reset();
    kit::setLogToStderr(true);
}

}  // namespace
