// Touch routing: priorities, swallowing, claims, several fingers, delegates that come and go
// during a dispatch, the view's pixel conversion, and the back key.

#include "engine_test_support.h"

#include "core/gl_view.h"
#include "input/keypad_dispatcher.h"
#include "input/touch.h"
#include "input/touch_dispatcher.h"
#include "nodes/layer.h"
#include "nodes/scene.h"

#include <functional>
#include <string>
#include <vector>

using namespace kit;

namespace kit_test {
namespace {

// A delegate that logs every call as "name:event:id" and claims by a rule.
class Recorder : public TouchDelegate {
public:
    // The log is borrowed, so it must outlive the recorder. Several recorders write to one log,
    // which makes the order of calls between delegates visible.
    Recorder(std::string name, std::vector<std::string>* log, std::function<bool(Touch*)> claim)
        : name_(std::move(name)), log_(log), claim_(std::move(claim)) {}
    bool onTouchBegan(Touch* t) override {
        // Logged before the claim is decided, so a delegate that refuses a touch still shows that
        // it was asked.
        note("began", t);
        // The hook runs inside the dispatcher's own call, which lets a test add or remove
        // delegates in the middle of a dispatch.
        if (onBegan) onBegan(t);
        // A recorder built with an empty function refuses the touch instead of calling it.
        return claim_ && claim_(t);
    }
    void onTouchMoved(Touch* t) override { note("moved", t); }
    void onTouchEnded(Touch* t) override { note("ended", t); }
    void onTouchCancelled(Touch* t) override { note("cancelled", t); }
    void onTouchesBegan(const TouchList& ts) override { noteAll("Began", ts); }
    void onTouchesMoved(const TouchList& ts) override { noteAll("Moved", ts); }
    void onTouchesEnded(const TouchList& ts) override { noteAll("Ended", ts); }
    std::function<void(Touch*)> onBegan;

private:
    void note(const char* what, Touch* t) { log_->push_back(name_ + ":" + what + ":" + std::to_string(t->getID())); }
    // A batch makes one entry with its ids in order, such as "std:Moved:1:2". The capital letter
    // tells it from the single-touch calls.
    void noteAll(const char* what, const TouchList& ts) {
        std::string s = name_ + ":" + what;
        for (Touch* t : ts) s += ":" + std::to_string(t->getID());
        log_->push_back(s);
    }
    std::string name_;
    std::vector<std::string>* log_;
    std::function<bool(Touch*)> claim_;
};

// Drives touches through the view, so each test covers the pixel conversion and the finger
// bookkeeping as well as the dispatcher. The recorders are locals of the tests while the
// dispatcher belongs to the director, so the tests unregister them before they return.
class TouchTest : public EngineTest {
protected:
    TouchDispatcher* dispatcher() { return director()->getTouchDispatcher(); }
    GLView* view() { return director()->getOpenGLView(); }
    // One finger, window pixels of a 640 x 1136 frame (2 pixels a point, y down).
    void down(int id, float x, float y) { view()->handleTouchesBegin(1, &id, &x, &y); }
    // The view takes parallel arrays of ids and coordinates; the addresses of the parameters serve
    // as arrays of one.
    void move(int id, float x, float y) { view()->handleTouchesMove(1, &id, &x, &y); }
    void up(int id, float x, float y) { view()->handleTouchesEnd(1, &id, &x, &y); }
    void cancel(int id, float x, float y) { view()->handleTouchesCancel(1, &id, &x, &y); }
    std::vector<std::string> log_;
    static bool always(Touch*) { return true; }
    static bool never(Touch*) { return false; }
};

TEST_F(TouchTest, LowerPriorityFirstThenRegistrationOrderAndSwallowStopsTheRest) {
    Recorder late("late0", &log_, never), early("early0", &log_, never), first("first-5", &log_, never),
        swallow("swallow10", &log_, always), after("after20", &log_, always), standard("std", &log_, never);
    dispatcher()->addTargetedDelegate(&early, 0, true);
    dispatcher()->addTargetedDelegate(&swallow, 10, true);
    dispatcher()->addTargetedDelegate(&late, 0, true);
    dispatcher()->addTargetedDelegate(&after, 20, true);
    // Added after the other targeted delegates but called first because of its -5; it does not
    // claim, so the touch goes on.
    dispatcher()->addTargetedDelegate(&first, -5, false);
    dispatcher()->addStandardDelegate(&standard, 0);
    down(0, 100.f, 100.f);
    // early and late share priority 0 and keep their order of registration. swallow10 then claims
    // the touch, which hides it from after20 and from the standard delegate.
    EXPECT_EQ(log_, (std::vector<std::string>{"first-5:began:0", "early0:began:0", "late0:began:0", "swallow10:began:0"}));
    log_.clear();
    move(0, 110.f, 100.f);
    up(0, 110.f, 100.f);
    EXPECT_EQ(log_, (std::vector<std::string>{"swallow10:moved:0", "swallow10:ended:0"}))
        << "a claimed touch's events go to its claimer only";
    // The recorders die at the end of this scope, and the dispatcher must not be left with
    // pointers to them.
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, NonSwallowingClaimersShareATouchAndStandardDelegatesGetTheRest) {
    Recorder a("a", &log_, always), b("b", &log_, always), standard("std", &log_, never);
    dispatcher()->addTargetedDelegate(&a, 0, false);
    dispatcher()->addTargetedDelegate(&b, 1, false);
    dispatcher()->addStandardDelegate(&standard, 0);
    down(3, 10.f, 10.f);
    up(3, 10.f, 10.f);
    // Without swallowing, a claim does not stop the walk: a and b both claim finger 3 and both get
    // its end, and the standard delegate is served after the targeted ones.
    EXPECT_EQ(log_, (std::vector<std::string>{"a:began:3", "b:began:3", "std:Began:3", "a:ended:3", "b:ended:3",
                                              "std:Ended:3"}));
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, SeveralFingersAreRoutedByTheirOwnClaims) {
    // The left half claims fingers on the left, the right half the others.
    Recorder left("left", &log_, [](Touch* t) { return t->getLocation().x < 160.f; });
    Recorder right("right", &log_, [](Touch* t) { return t->getLocation().x >= 160.f; });
    dispatcher()->addTargetedDelegate(&left, 0, true);
    dispatcher()->addTargetedDelegate(&right, 0, true);
    down(1, 100.f, 500.f);  // 50 points
    down(2, 500.f, 500.f);  // 250 points
    // Drops three entries: left took finger 1, then was asked about finger 2 and refused it before
    // right took it.
    log_.clear();
    const int ids[2] = {1, 2};
    const float xs[2] = {120.f, 520.f}, ys[2] = {500.f, 500.f};
    // Both fingers travel in one call, yet each claimer is told about its own finger.
    view()->handleTouchesMove(2, ids, xs, ys);
    EXPECT_EQ(log_, (std::vector<std::string>{"left:moved:1", "right:moved:2"}));
    log_.clear();
    // Lifted in the opposite order to the presses, so a claim has to be found by finger and not by
    // position.
    up(2, 520.f, 500.f);
    up(1, 120.f, 500.f);
    EXPECT_EQ(log_, (std::vector<std::string>{"right:ended:2", "left:ended:1"}));
    EXPECT_EQ(view()->getActiveTouchCount(), 0u);
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, DelegateRemovedDuringADispatchGetsNoFurtherCall) {
    Recorder killer("killer", &log_, never), victim("victim", &log_, always), last("last", &log_, always);
    // The victim is next in line at priority 1 when it is removed, so the walk already under way
    // has to notice the change.
    killer.onBegan = [&](Touch*) { dispatcher()->removeDelegate(&victim); };
    dispatcher()->addTargetedDelegate(&killer, 0, false);
    dispatcher()->addTargetedDelegate(&victim, 1, true);
    dispatcher()->addTargetedDelegate(&last, 2, true);
    down(0, 10.f, 10.f);
    // Had the victim been called, it would have claimed and swallowed the touch, and last would be
    // missing from the log.
    EXPECT_EQ(log_, (std::vector<std::string>{"killer:began:0", "last:began:0"}));
    EXPECT_FALSE(dispatcher()->isTargetedDelegate(&victim));
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, LayerDestroyedByItsOwnTouchCallbackIsKeptAliveForTheCall) {
    // A layer that leaves the stage (and loses its last owner) while handling a touch.
    struct Leaver : Layer {
        bool onTouchBegan(Touch*) override {
            // This can drop the last reference to the layer while its own method is still running,
            // so the dispatcher has to hold one for the length of the call.
            removeFromParent();
            return true;
        }
    };
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    auto* leaver = new Leaver();
    leaver->init();
    // new gives the first reference to this test; autorelease hands it to the pool, and addChild
    // below makes the scene an owner too.
    leaver->autorelease();
    leaver->setTouchMode(Layer::TouchMode::OneByOne);
    leaver->setTouchEnabled(true);
    scene->addChild(leaver);
    frames(1);  // the pool lets go: the scene is the only owner now
    // A witness behind the layer: it claims whatever reaches it, so an entry in the log would mean
    // that the layer's claim did not swallow the touch.
    Recorder below("below", &log_, always);
    dispatcher()->addTargetedDelegate(&below, 10, true);
    down(0, 10.f, 10.f);  // under the sanitizers, a use after free would stop here
    up(0, 10.f, 10.f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(log_, (std::vector<std::string>{})) << "the claim was swallowed; the claimer is gone";
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, DelegateAddedDuringADispatchJoinsFromTheNextEvent) {
    Recorder adder("adder", &log_, never), added("added", &log_, always);
    // With priority -100 the new delegate belongs ahead of the adder, whose call is already
    // running; it must not be slipped into the current walk.
    adder.onBegan = [&](Touch*) { dispatcher()->addTargetedDelegate(&added, -100, true); };
    dispatcher()->addTargetedDelegate(&adder, 0, false);
    down(0, 10.f, 10.f);
    EXPECT_EQ(log_, (std::vector<std::string>{"adder:began:0"}));
    log_.clear();
    // added now comes first and swallows finger 1, so the adder is not asked and its hook does not
    // register the delegate a second time.
    down(1, 10.f, 10.f);
    EXPECT_EQ(log_, (std::vector<std::string>{"added:began:1"})) << "it has the lowest priority value now";
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, ATouchEndingWhileDispatchIsOffReachesItsClaimerAsCancelled) {
    Recorder claimer("claimer", &log_, always);
    dispatcher()->addTargetedDelegate(&claimer, 0, true);
    down(0, 10.f, 10.f);
    dispatcher()->setDispatchEvents(false);  // a transition began
    // Dropped without a trace: the log below has no entry for this move.
    move(0, 20.f, 10.f);
    down(1, 10.f, 10.f);
    // The claimer still hears that its finger is gone, as a cancel instead of an end, so it is not
    // left waiting for a touch that no longer exists.
    up(0, 20.f, 10.f);
    dispatcher()->setDispatchEvents(true);
    EXPECT_EQ(log_, (std::vector<std::string>{"claimer:began:0", "claimer:cancelled:0"}));
    log_.clear();
    up(1, 10.f, 10.f);  // began while off: nobody claimed it
    EXPECT_TRUE(log_.empty());
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, ViewConvertsPixelsAndIgnoresRepeatsAndStrangers) {
    Touch* seen = nullptr;
    Vec2 location, start, previous;
    Recorder r("r", &log_, [&](Touch* t) {
        // Keeps the view's Touch to read after later events. The same object is updated by each
        // move, so the checks on it come before the finger is cancelled.
        seen = t;
        return true;
    });
    dispatcher()->addTargetedDelegate(&r, 0, true);
    down(4, 100.f, 1036.f);
    ASSERT_NE(seen, nullptr);
    // x is 100 / 2 = 50, and y is (1136 - 1036) / 2 = 50, measured from the bottom.
    EXPECT_EQ(seen->getLocation(), Vec2(50.f, 50.f)) << "y flipped, halved";
    EXPECT_EQ(seen->getLocationInView(), Vec2(100.f, 1036.f));
    // If this were accepted, the finger would jump to (150, 418) and the previous location checked
    // below would no longer be (50, 50).
    down(4, 300.f, 300.f);  // the same finger again: ignored
    up(9, 0.f, 0.f);        // a finger that never came down: ignored
    move(4, 140.f, 1000.f);
    EXPECT_EQ(seen->getPreviousLocation(), Vec2(50.f, 50.f));
    EXPECT_EQ(seen->getLocation(), Vec2(70.f, 68.f));
    // From (50, 50) to (70, 68). The pixel y fell from 1036 to 1000, which is a move upwards, so
    // the y delta is positive.
    EXPECT_EQ(seen->getDelta(), Vec2(20.f, 18.f));
    EXPECT_EQ(seen->getStartLocation(), Vec2(50.f, 50.f));
    cancel(4, 140.f, 1000.f);
    EXPECT_EQ(log_, (std::vector<std::string>{"r:began:4", "r:moved:4", "r:cancelled:4"}));
    dispatcher()->removeAllDelegates();
}

TEST_F(TouchTest, LayersRegisterWhileOnStageByTheirMode) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    Layer* targeted = Layer::create();
    targeted->setTouchMode(Layer::TouchMode::OneByOne);
    targeted->setTouchPriority(5);
    targeted->setTouchEnabled(true);
    Layer* standard = Layer::create();
    // No mode is set here; the check further down shows that a layer registers as a standard
    // delegate by default.
    standard->setTouchEnabled(true);
    EXPECT_FALSE(dispatcher()->isTargetedDelegate(targeted)) << "not on the stage yet";
    scene->addChild(targeted);
    scene->addChild(standard);
    EXPECT_TRUE(dispatcher()->isTargetedDelegate(targeted));
    EXPECT_EQ(dispatcher()->getPriority(targeted), 5);
    EXPECT_TRUE(dispatcher()->isStandardDelegate(standard));
    // A change of priority on a registered layer has to reach the dispatcher at once, without
    // leaving the stage and coming back.
    targeted->setTouchPriority(-1);
    EXPECT_EQ(dispatcher()->getPriority(targeted), -1);
    scene->removeChild(targeted);
    EXPECT_FALSE(dispatcher()->isTargetedDelegate(targeted));
    // The layer is still on the stage, so switching touches off must be enough to unregister it.
    standard->setTouchEnabled(false);
    EXPECT_FALSE(dispatcher()->isStandardDelegate(standard));
}

TEST_F(TouchTest, BackKeyGoesToTheNewestDelegate) {
    struct Back : KeypadDelegate {
        int* count;
        explicit Back(int* c) : count(c) {}
        void keyBackClicked() override { ++*count; }
    };
    KeypadDispatcher* keys = director()->getKeypadDispatcher();
    // The result tells the caller whether somebody took the key.
    EXPECT_FALSE(view()->handleBackKey()) << "nobody listens";
    int older = 0, newer = 0;
    Back a(&older), b(&newer);
    keys->addDelegate(&a);
    keys->addDelegate(&b);
    EXPECT_TRUE(view()->handleBackKey());
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(older, 0);
    // With the newest gone, the next key falls back to the one registered before it.
    keys->removeDelegate(&b);
    EXPECT_TRUE(view()->handleBackKey());
    EXPECT_EQ(older, 1);

    // A keypad-enabled layer gets it while on the stage.
    struct BackLayer : Layer {
        int backs = 0;
        void keyBackClicked() override { ++backs; }
    };
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    auto* layer = new BackLayer();
    layer->init();
    layer->autorelease();
    layer->setKeypadEnabled(true);
    scene->addChild(layer);
    // The older delegate a is still registered, so the layer gets the key because it joined last,
    // on entering the stage.
    EXPECT_TRUE(view()->handleBackKey());
    EXPECT_EQ(layer->backs, 1);
    scene->removeChild(layer);
    EXPECT_FALSE(keys->hasDelegate(layer));
    keys->removeAllDelegates();
}

}  // namespace
}  // namespace kit_test
