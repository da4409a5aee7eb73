// Actions: exact end values, easing curves at known points, composites that must not skip or
// repeat their parts, tags, pausing with the node, and actions that tear themselves down.

#include "engine_test_support.h"

#include "actions/action_composite.h"
#include "actions/action_ease.h"
#include "actions/action_instant.h"
#include "actions/action_interval.h"
#include "core/action_manager.h"
#include "nodes/node.h"
#include "nodes/scene.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace kit;

namespace kit_test {
namespace {

// Keeps a running scene for the tests, because actions advance only on nodes that are on the
// stage. The base SetUp has to come first: it purges the Director, which would drop a scene
// started earlier.
class ActionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = Scene::create();
        director()->runWithScene(scene_);
    }
    /// A node on the stage.
    Node* stageNode() {
        Node* n = Node::create();
        scene_->addChild(n);
        return n;
    }
    Scene* scene_ = nullptr;
};

// One row of the end value test. It holds a factory and not an action, as each row runs twice and
// needs a new action each time; prepare sets the start value and check compares the end.
struct EndCase {
    const char* name;
    std::function<Action*()> make;
    std::function<void(Node*)> prepare;
    std::function<void(Node*)> check;
};

// The checks use EXPECT_EQ on floats on purpose: an action has to land on its end value itself,
// not on a sum of small steps that comes close. For the By actions the end is start plus delta,
// computed here in the same float arithmetic.
TEST_F(ActionTest, EveryActionLandsExactlyOnItsEndValue) {
    const std::vector<EndCase> cases = {
        {"MoveTo", [] { return MoveTo::create(0.3f, Vec2(0.1f, 0.3f)); },
         [](Node* n) { n->setPosition(123.4f, -7.7f); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f, 0.3f)); }},
        {"MoveBy", [] { return MoveBy::create(0.25f, Vec2(0.7f, -3.3f)); },
         [](Node* n) { n->setPosition(10.1f, 20.2f); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(10.1f + 0.7f, 20.2f + -3.3f)); }},
        {"ScaleTo", [] { return ScaleTo::create(0.2f, 1.01f); }, [](Node* n) { n->setScale(1.f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 1.01f);
             EXPECT_EQ(n->getScaleY(), 1.01f);
         }},
        {"ScaleToXY", [] { return ScaleTo::create(0.1f, 0.3f, 1.7f); }, [](Node* n) { n->setScale(2.f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.3f);
             EXPECT_EQ(n->getScaleY(), 1.7f);
         }},
        {"FadeTo", [] { return FadeTo::create(0.15f, 200); }, [](Node* n) { n->setOpacity(3); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 200); }},
        {"FadeIn", [] { return FadeIn::create(0.1f); }, [](Node* n) { n->setOpacity(0); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [] { return FadeOut::create(0.1f); }, [](Node* n) { n->setOpacity(255); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"RotateBy", [] { return RotateBy::create(0.35f, 30.f); }, [](Node* n) { n->setRotation(17.3f); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 17.3f + 30.f); }},
        {"RotateTo", [] { return RotateTo::create(0.2f, 350.f); }, [](Node* n) { n->setRotation(0.f); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 350.f); }},
        {"EasedScale", [] { return EaseBackOut::create(ScaleTo::create(0.25f, 1.f)); },
         [](Node* n) { n->setScale(0.f); }, [](Node* n) { EXPECT_EQ(n->getScale(), 1.f); }},
        {"EasedMove", [] { return EaseSineInOut::create(MoveTo::create(4.f, Vec2(160.f, 436.3f))); },
         [](Node* n) { n->setPosition(160.f, 442.3f); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(160.f, 436.3f)); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Through ordinary frames, and through one frame far longer than the action.
        for (float dt : {1.f / 60.f, 10.f}) {
            // A new node per run, so that the end value of the first pass can't make the second
            // one pass.
            Node* n = stageNode();
            c.prepare(n);
            n->runAction(c.make());
            // Updates the action manager directly, since the main loop would use its own frame
            // time instead of dt. The limit of 400 only stops an action that never ends; the
            // longest one here, 4 s, takes about 240 steps of 1/60 s.
            for (int i = 0; i < 400 && n->getNumberOfRunningActions() > 0; ++i) director()->getActionManager()->update(dt);
            EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
            c.check(n);
        }
    }
}

// From 0 to 350 the short way is 10 degrees backwards, so half of the 12 frames gives -5; the long
// way would be at 175. The end value test above covers the other half of the rule, that the node
// finishes at 350 and not at -10.
TEST_F(ActionTest, RotateToTurnsTheShortWay) {
    Node* n = stageNode();
    n->setRotation(0.f);
    n->runAction(RotateTo::create(0.2f, 350.f));
    frames(6);  // half way
    EXPECT_NEAR(n->getRotation(), -5.f, 0.01f);
}

TEST_F(ActionTest, EasingCurvesAtKnownPoints) {
    struct Point {
        float t, sine, back;
    };
    // sine in-out: (1 - cos(pi t)) / 2; back-out: (t-1)^2 ((s+1)(t-1) + s) + 1 with s = 1.70158.
    const Point points[] = {
        {0.f, 0.f, 0.f},
        {0.25f, 0.1464466f, 0.8174097f},
        {0.5f, 0.5f, 1.0876975f},
        {0.75f, 0.8535534f, 1.0641365f},
        {1.f, 1.f, 1.f},
    };
    // The inner delay is there only because an ease has to wrap an action; ease() is called
    // directly with t. For back-out at 0.5: 0.25 * (2.70158 * -0.5 + 1.70158) + 1 = 1.0876975.
    auto* sine = EaseSineInOut::create(DelayTime::create(1.f));
    auto* back = EaseBackOut::create(DelayTime::create(1.f));
    for (const Point& p : points) {
        EXPECT_NEAR(sine->ease(p.t), p.sine, 1e-5f) << p.t;
        EXPECT_NEAR(back->ease(p.t), p.back, 1e-5f) << p.t;
    }
    // Through a running action: the back-out overshoots its end on the way.
    Node* n = stageNode();
    n->setScale(0.f);
    n->runAction(EaseBackOut::create(ScaleTo::create(1.f, 1.f)));
    float highest = 0.f;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        highest = std::max(highest, n->getScale());
        // i is 29 after the 30th frame, which is 0.5 s of the 1 s action.
        if (i == 29) {
            EXPECT_NEAR(n->getScale(), 1.0876975f, 2e-3f) << "half way";
        }
    }
    // The curve peaks at about 1.1 near t = 0.58, and samples 1/60 apart come close enough to pass
    // 1.09.
    EXPECT_GT(highest, 1.09f);
    EXPECT_EQ(n->getScale(), 1.f);
}

// With dt = 5 the first update covers the whole 0.2 s sequence at once, and each call must still
// happen in turn with the move finished before "b".
TEST_F(ActionTest, SequenceRunsEveryStepOnceInOrderEvenAcrossALongFrame) {
    for (float dt : {1.f / 60.f, 5.f}) {
        Node* n = stageNode();
        std::vector<std::string> log;
        n->setPosition(0.f, 0.f);
        // The last call logs the x it sees, cut to an int, so a move that stopped just short of 10
        // would show as "c@9".
        n->runAction(Sequence::create(CallFunc::create([&] { log.push_back("a"); }), MoveBy::create(0.1f, Vec2(10.f, 0.f)),
                                      CallFunc::create([&] { log.push_back("b"); }), DelayTime::create(0.1f),
                                      CallFunc::create([&] { log.push_back("c@" + std::to_string(int(n->getPositionX()))); })));
        // Far more updates than the sequence needs, so that a step run a second time would show up
        // in the log.
        for (int i = 0; i < 100; ++i) director()->getActionManager()->update(dt);
        EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c@10"})) << "dt " << dt;
    }
}

TEST_F(ActionTest, SpawnEndsEachPartOnItsOwnTime) {
    Node* n = stageNode();
    n->setOpacity(0);
    n->runAction(Spawn::create(MoveBy::create(0.1f, Vec2(6.f, 0.f)), FadeTo::create(0.3f, 90)));
    // 6 frames are 0.1 s: the move is complete while the fade is a third of the way. The spawn
    // counts as one running action until its longest part ends, at frame 18.
    frames(6);
    EXPECT_EQ(n->getPositionX(), 6.f) << "the move ended at 0.1 s";
    EXPECT_LT(n->getOpacity(), 90);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(12);
    EXPECT_EQ(n->getOpacity(), 90);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatCountsAndRepeatForeverKeepTheBeat) {
    Node* n = stageNode();
    // Each list collects the frame numbers at which its call ran. The callbacks capture frame by
    // reference, which is why the loop below counts with this variable and not with one of its
    // own.
    std::vector<int> repeatCalls, foreverCalls, uintMaxCalls;
    int frame = 0;
    n->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { repeatCalls.push_back(frame); })), 3));
    n->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { foreverCalls.push_back(frame); }))));
    // The cover's indicator: a 0.1 s wait and a call, repeated the largest 32-bit number of times.
    n->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { uintMaxCalls.push_back(frame); })),
                                UINT_MAX));
    // 0.1 s is 6 frames, so 72 frames hold 12 turns. The time left over at the end of a turn has
    // to carry into the next; if it were lost, the calls would drift off the multiples of 6.
    for (frame = 1; frame <= 72; ++frame) director()->mainLoop();
    EXPECT_EQ(repeatCalls, (std::vector<int>{6, 12, 18}));
    ASSERT_EQ(foreverCalls.size(), 12u) << "one turn in 1.2 s";
    for (size_t i = 0; i < foreverCalls.size(); ++i) EXPECT_EQ(foreverCalls[i], int(6 * (i + 1)));
    EXPECT_EQ(uintMaxCalls, foreverCalls);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u) << "the counted repeat is done";
}

// The four moves add up to 5 - 10 + 8 - 3 = 0, so the node must be back exactly at its start. They
// last 0.05 + 0.1 + 0.08 + 0.04 = 0.27 s: still running after 16 frames, over after 17.
TEST_F(ActionTest, TaggedShakeIsFoundWhileRunningAndEndsWhereItStarted) {
    Node* n = stageNode();
    n->setPosition(160.3f, 211.f);
    auto shake = [&] {
        // The tag is the guard: while an action with tag 1 runs, a second shake is refused, and
        // once it has ended the tag is free again.
        if (n->getActionByTag(1)) return false;
        Action* seq = Sequence::create(MoveBy::create(0.05f, Vec2(5.f, 0.f)), MoveBy::create(0.1f, Vec2(-10.f, 0.f)),
                                       MoveBy::create(0.08f, Vec2(8.f, 0.f)), MoveBy::create(0.04f, Vec2(-3.f, 0.f)));
        seq->setTag(1);
        n->runAction(seq);
        return true;
    };
    EXPECT_TRUE(shake());
    frames(3);
    EXPECT_FALSE(shake()) << "a shake in progress is not restarted";
    frames(13);  // 0.2667 s
    EXPECT_NE(n->getActionByTag(1), nullptr);
    frames(1);  // past 0.27 s
    EXPECT_EQ(n->getActionByTag(1), nullptr);
    EXPECT_EQ(n->getPosition(), Vec2(160.3f, 211.f));
    EXPECT_TRUE(shake());
}

TEST_F(ActionTest, StopByTagAndStopAllLeaveTheNodeWhereItIs) {
    Node* n = stageNode();
    Action* a = MoveBy::create(1.f, Vec2(60.f, 0.f));
    a->setTag(7);
    n->runAction(a);
    n->runAction(FadeOut::create(1.f));
    frames(30);
    // Stopping freezes the move where it is, at 30 of 60 after half its time, with no jump to the
    // end; the fade has no such tag and goes on.
    n->stopActionByTag(7);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    const float x = n->getPositionX();
    EXPECT_NEAR(x, 30.f, 0.01f);
    frames(10);
    EXPECT_EQ(n->getPositionX(), x);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsThatStopOrRemoveTheirOwnNodeAreSafe) {
    // A call-back that stops every action of its node, inside a sequence inside a repeat.
    Node* a = stageNode();
    int after = 0;
    // The call stops the sequence and the repeat that are running it at that moment, so both have
    // to survive being dropped in the middle of their own step.
    a->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.05f), CallFunc::create([a] { a->stopAllActions(); }),
                                                        CallFunc::create([&] { ++after; }))));
    frames(10);
    EXPECT_EQ(after, 0) << "the stopped sequence ran no further step";
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);

    // A node whose last owner is its parent removes itself; the rest of the sequence is dropped.
    Node* b = stageNode();
    int calls = 0;
    // The wait ends on frame 3, and RemoveSelf then takes away the node that this sequence is
    // running on, while a second action is still active on it.
    b->runAction(Sequence::create(DelayTime::create(0.05f), RemoveSelf::create(), CallFunc::create([&] { ++calls; })));
    b->runAction(MoveBy::create(1.f, Vec2(1.f, 1.f)));
    frames(10);
    // Asks the scene and not b, because b may no longer exist here. The one child left is a.
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
    EXPECT_EQ(calls, 0);
}

TEST_F(ActionTest, PausedNodeHoldsItsActionsButNewOnesRun) {
    Node* n = stageNode();
    n->runAction(MoveBy::create(0.5f, Vec2(30.f, 0.f)));
    frames(15);
    // Holds only the actions the node has at this moment: the move waits at 15 of 30, while the
    // sequence added below starts and runs.
    n->pauseSchedulerAndActions();
    const float x = n->getPositionX();
    int calls = 0;
    // As the play scene does: its pause holds the pending work, yet the pause banner's wait runs.
    n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })));
    // 0.5 s is enough for the 0.1 s sequence, and also for the held move to have finished if the
    // pause had let it through.
    frames(30);
    EXPECT_EQ(n->getPositionX(), x);
    EXPECT_EQ(calls, 1);
    n->resumeSchedulerAndActions();
    // The move still had 0.25 s to go, and 15 frames finish it exactly, so no paused time was
    // counted.
    frames(15);
    EXPECT_EQ(n->getPositionX(), 30.f);
}

TEST_F(ActionTest, ActionsWaitOffStageAndAnExplicitPauseSurvivesReentry) {
    Node* n = Node::create();
    // The node has no parent at first and loses it again further down, so the test holds its own
    // reference until the release at the end.
    n->retain();
    n->runAction(MoveBy::create(0.1f, Vec2(10.f, 0.f)));
    frames(12);
    EXPECT_EQ(n->getPositionX(), 0.f) << "not on the stage";
    scene_->addChild(n);
    frames(3);
    // Half of the 0.1 s move: the 12 frames spent off the stage did not count towards it.
    EXPECT_NEAR(n->getPositionX(), 5.f, 0.01f);
    n->pauseSchedulerAndActions();
    // Removed without cleanup so that the move stays with the node; it still has to finish after
    // the resume below.
    n->removeFromParentAndCleanup(false);
    scene_->addChild(n);  // entering again must not undo the pause
    frames(10);
    EXPECT_NEAR(n->getPositionX(), 5.f, 0.01f);
    n->resumeSchedulerAndActions();
    frames(3);
    EXPECT_EQ(n->getPositionX(), 10.f);
    n->release();
}

TEST_F(ActionTest, AnActionRunsOnOneNodeAtATime) {
    Node* a = stageNode();
    Action* move = MoveBy::create(0.1f, Vec2(1.f, 0.f));
    a->runAction(move);
    // Handing over an action that is already running must not add a second entry.
    a->runAction(move);
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
}

}  // namespace
}  // namespace kit_test
