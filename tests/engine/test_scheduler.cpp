// Timers and per-frame updates: when they fire, in what order, and what a callback may do to
// the scheduler while a tick runs.

#include "engine_test_support.h"

#include "core/scheduler.h"
#include "nodes/node.h"
#include "nodes/scene.h"

#include <string>
#include <vector>

using namespace kit;

namespace kit_test {
namespace {

constexpr float kFrame = 1.f / 60.f;

// A plain target for the scheduler itself.
class Target : public Ref {
public:
    // The caller owns the returned reference and has to release it; the target does not go to an
    // autorelease pool.
    static Target* make() { return new Target(); }
};

struct TimerCase {
    const char* name;
    float interval;
    // Counts the calls after the first one, so n gives n + 1 calls, except for kRepeatForever.
    unsigned int repeat;
    float delay;
    int frames;
    std::vector<int> expectedCallFrames;  // 1-based frame numbers
};

class SchedulerTimerTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(SchedulerTimerTest, FiresOnTheExpectedFrames) {
    const TimerCase& c = GetParam();
    Scheduler scheduler;
    Target* target = Target::make();
    std::vector<int> calls;
    int frame = 0;
    // The callback reads frame by reference; it is declared outside the loop so that each call
    // records the tick it ran in.
    scheduler.schedule([&](float) { calls.push_back(frame); }, target, c.interval, c.repeat, c.delay, false, "t");
    for (frame = 1; frame <= c.frames; ++frame) scheduler.update(kFrame);
    EXPECT_EQ(calls, c.expectedCallFrames);
    target->release();
}

// The frames follow from the 1/60 s step: in "delay", 0.2 s takes 12 frames and 0.05 s three more,
// so 15. The last argument turns each name into a test name, which GoogleTest wants unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Timers, SchedulerTimerTest,
    ::testing::Values(
        // 0.1 s at 60 frames a second: every sixth frame, never drifting.
        TimerCase{"interval", 0.1f, Scheduler::kRepeatForever, 0.f, 30, {6, 12, 18, 24, 30}},
        // repeat 2 means three calls in all.
        TimerCase{"repeat", 0.1f, 2, 0.f, 60, {6, 12, 18}},
        // The delay comes first, then the interval.
        TimerCase{"delay", 0.05f, 1, 0.2f, 60, {12, 15}},
        // Run once after a delay (what scheduleOnce does).
        TimerCase{"once", 0.f, 0, 0.2f, 60, {12}},
        // Interval 0: every frame.
        TimerCase{"everyFrame", 0.f, 3, 0.f, 10, {1, 2, 3, 4}},
        // An interval shorter than a frame still fires at most once a frame.
        TimerCase{"subFrame", 0.001f, 4, 0.f, 10, {1, 2, 3, 4, 5}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST(SchedulerTest, CallbackGetsTheTimeSinceItsPreviousCall) {
    Scheduler scheduler;
    Target* target = Target::make();
    std::vector<float> dts;
    // 0.25 s is 15 frames and 0.1 s is 6, so the calls come on frames 15, 21 and 27, well inside
    // the 60 run below.
    scheduler.schedule([&](float dt) { dts.push_back(dt); }, target, 0.1f, 2, 0.25f, false, "t");
    for (int i = 0; i < 60; ++i) scheduler.update(kFrame);
    // Stops here if the count is wrong, since the lines below index the vector.
    ASSERT_EQ(dts.size(), 3u);
    EXPECT_NEAR(dts[0], 0.25f, 1e-4f) << "the first call reports the whole delay";
    EXPECT_NEAR(dts[1], 0.1f, 1e-4f);
    EXPECT_NEAR(dts[2], 0.1f, 1e-4f);
    target->release();
}

TEST(SchedulerTest, UpdatesRunByPriorityBeforeTimers) {
    Scheduler scheduler;
    Target* a = Target::make();
    Target* b = Target::make();
    Target* c = Target::make();
    std::vector<std::string> order;
    // Scheduled before any of the updates and still last to run, so the stage of the tick decides
    // and not the order of scheduling.
    scheduler.schedule([&](float) { order.push_back("timer"); }, a, 0.f, false, "t");
    scheduler.scheduleUpdate([&](float) { order.push_back("b+5"); }, b, 5, false);
    scheduler.scheduleUpdate([&](float) { order.push_back("a0"); }, a, 0, false);
    scheduler.scheduleUpdate([&](float) { order.push_back("c-3"); }, c, -3, false);
    scheduler.scheduleUpdate([&](float) { order.push_back("a0-again"); }, a, 0, false);  // replaces
    scheduler.update(kFrame);
    // Lower priorities run first: -3, 0, 5. A target has one update callback, so the second one
    // for a takes the place of the first.
    EXPECT_EQ(order, (std::vector<std::string>{"c-3", "a0-again", "b+5", "timer"}));
    for (Target* t : {a, b, c}) t->release();
}

TEST(SchedulerTest, UnscheduleInsideATickIsSafeForSelfAndOthers) {
    Scheduler scheduler;
    Target* a = Target::make();
    Target* b = Target::make();
    int aCalls = 0, bCalls = 0, bUpdates = 0;
    // a unschedules itself and every callback of b on its first call; b's come later in the tick.
    scheduler.schedule(
        [&](float) {
            ++aCalls;
            // The closure is still in use on the next line, so the scheduler has to keep a
            // callback that unschedules itself until it returns.
            scheduler.unschedule("a", a);
            scheduler.unscheduleAllForTarget(b);
        },
        a, 0.f, false, "a");
    scheduler.schedule([&](float) { ++bCalls; }, b, 0.f, false, "b");
    scheduler.scheduleUpdate([&](float) { ++bUpdates; }, b, 10, false);
    for (int i = 0; i < 5; ++i) scheduler.update(kFrame);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(bCalls, 0) << "removed before its turn in the same tick";
    EXPECT_EQ(bUpdates, 1) << "updates ran before the timer removed them";
    EXPECT_EQ(scheduler.getCallbackCount(), 0u);
    a->release();
    b->release();
}

TEST(SchedulerTest, RescheduleFromItsOwnCallbackStartsAFreshTimerNextTick) {
    Scheduler scheduler;
    Target* t = Target::make();
    std::vector<int> calls;
    int frame = 0;
    // cb schedules itself, so it is captured by reference and has to outlive the loop below.
    std::function<void(float)> cb = [&](float) {
        calls.push_back(frame);
        if (calls.size() < 3) scheduler.schedule(cb, t, 0.f, 0, 0.05f, false, "k");  // again in 3 frames
    };
    scheduler.schedule(cb, t, 0.f, 0, 0.05f, false, "k");
    for (frame = 1; frame <= 20; ++frame) scheduler.update(kFrame);
    // 0.05 s is three frames, counted from the tick after the scheduling: 3, 6, 9. The third call
    // schedules nothing, and a finished timer gives up its key.
    EXPECT_EQ(calls, (std::vector<int>{3, 6, 9}));
    EXPECT_FALSE(scheduler.isScheduled("k", t));
    t->release();
}

TEST(SchedulerTest, ScheduledDuringATickWaitsForTheNext) {
    Scheduler scheduler;
    Target* t = Target::make();
    int late = 0;
    scheduler.scheduleUpdate(
        [&](float) {
            if (!scheduler.isScheduled("late", t)) scheduler.schedule([&](float) { ++late; }, t, 0.f, false, "late");
        },
        t, 0, false);
    scheduler.update(kFrame);
    // Updates run before timers, so the new timer's turn would come later in this very tick; it
    // still has to wait.
    EXPECT_EQ(late, 0);
    EXPECT_TRUE(scheduler.isScheduled("late", t));
    scheduler.update(kFrame);
    EXPECT_EQ(late, 1);
    t->release();
}

TEST(SchedulerTest, UnscheduleAllDuringATickStopsEverything) {
    Scheduler scheduler;
    Target* t = Target::make();
    int calls = 0;
    // "second" is due later in the same tick, so its turn must be dropped while the scheduler is
    // still working through its timers.
    scheduler.schedule([&](float) { ++calls; scheduler.unscheduleAll(); }, t, 0.f, false, "first");
    scheduler.schedule([&](float) { ++calls; }, t, 0.f, false, "second");
    scheduler.update(kFrame);
    scheduler.update(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scheduler.getCallbackCount(), 0u);
    t->release();
}

TEST(SchedulerTest, PauseHoldsTimeAndResumeContinuesWhereItStopped) {
    Scheduler scheduler;
    Target* t = Target::make();
    std::vector<int> calls;
    int frame = 0;
    scheduler.schedule([&](float) { calls.push_back(frame); }, t, 0.1f, false, "t");
    for (frame = 1; frame <= 4; ++frame) scheduler.update(kFrame);  // 4 of 6 frames elapsed
    scheduler.pauseTarget(t);
    EXPECT_TRUE(scheduler.isTargetPaused(t));
    // frame goes on from 5, where the loop above left it, so the recorded numbers count from the
    // start. Ticks 5 to 30 must add nothing to the elapsed time.
    for (; frame <= 30; ++frame) scheduler.update(kFrame);
    EXPECT_TRUE(calls.empty());
    scheduler.resumeTarget(t);
    for (; frame <= 40; ++frame) scheduler.update(kFrame);
    // Ticks 31 and 32 complete the six that make up 0.1 s, and six more lead to 38.
    EXPECT_EQ(calls, (std::vector<int>{32, 38})) << "two frames were left before the pause";
    t->release();
}

TEST(SchedulerTest, PauseHoldsCurrentCallbacksOnlyAndSurvivesSuspension) {
    Scheduler scheduler;
    Target* t = Target::make();
    int held = 0, later = 0;
    scheduler.schedule([&](float) { ++held; }, t, 0.f, false, "held");
    // The pause holds the callbacks that exist now and not the target as such, so "later" below is
    // free to run.
    scheduler.pauseTarget(t);
    scheduler.schedule([&](float) { ++later; }, t, 0.f, false, "later");
    scheduler.update(kFrame);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(later, 1) << "scheduled after the pause";

    // Leaving and re-entering the stage does not undo the explicit pause.
    scheduler.setTargetSuspended(t, true);
    scheduler.update(kFrame);
    // The pause let "later" run; the suspension stops it too.
    EXPECT_EQ(later, 1);
    scheduler.setTargetSuspended(t, false);
    scheduler.update(kFrame);
    EXPECT_EQ(held, 0);
    // Ending the suspension frees only what the pause does not hold: later goes on to 2, while
    // held stays at 0 until resumeTarget.
    EXPECT_EQ(later, 2);
    scheduler.resumeTarget(t);
    scheduler.update(kFrame);
    EXPECT_EQ(held, 1);
    t->release();
}

TEST(SchedulerTest, TargetReleasedByItsOwnCallbackIsDeletedAfterTheCall) {
    Scheduler scheduler;
    struct Owner : Ref {
        Scheduler* s;
        int* deaths;
        ~Owner() override {
            ++*deaths;
            // Runs from within update, so the scheduler has to cope with being called back during
            // its own tick.
            s->unscheduleAllForTarget(this);
        }
    };
    int deaths = 0;
    auto* owner = new Owner();
    owner->s = &scheduler;
    owner->deaths = &deaths;
    bool aliveDuringCall = false;
    scheduler.schedule(
        [&, owner](float) {
            // Without a reference held by the scheduler for the call, this would delete owner at
            // once and deaths would be 1 on the next line.
            owner->release();  // the last outside reference
            aliveDuringCall = deaths == 0;
        },
        owner, 0.f, false, "t");
    // Gives the target a second entry, still scheduled when its owner is released, so there is
    // more to clear than the running callback.
    scheduler.schedule([](float) {}, owner, 0.f, false, "second");
    scheduler.update(kFrame);
    EXPECT_TRUE(aliveDuringCall);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(scheduler.getCallbackCount(), 0u);
    scheduler.update(kFrame);  // nothing of the dead target runs
}

// Node-level timers go through the Director's scheduler; they wait while off the stage.
class NodeTimerTest : public EngineTest {};

TEST_F(NodeTimerTest, TimersOfANodeWaitOffStageAndRunOnStage) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    Node* node = Node::create();
    node->retain();  // the frames below drain the pool
    int calls = 0;
    node->scheduleOnce([&](float) { ++calls; }, 0.1f, "once");
    // 20 frames are far more than the six that 0.1 s needs, so time off the stage must not count.
    frames(20);
    EXPECT_EQ(calls, 0) << "not on the stage yet";
    scene->addChild(node);
    node->release();
    // The delay starts to run on the stage: five frames are too few, and the sixth reaches 0.1 s.
    frames(5);
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(NodeTimerTest, ScheduleUpdateCallsTheVirtualUpdate) {
    struct Counter : Node {
        int updates = 0;
        float total = 0.f;
        void update(float dt) override {
            ++updates;
            total += dt;
        }
    };
    Scene* scene = Scene::create();
    auto* c = new Counter();
    c->autorelease();
    c->scheduleUpdate();
    scene->addChild(c);
    director()->runWithScene(scene);
    frames(30);
    EXPECT_EQ(c->updates, 30);
    // 30 steps of 1/60 s add up to 0.5 s, so update gets the real frame time each time.
    EXPECT_NEAR(c->total, 0.5f, 1e-4f);
    c->unscheduleUpdate();
    frames(3);
    EXPECT_EQ(c->updates, 30);
}

}  // namespace
}  // namespace kit_test
