// The frame loop, the window size, and scene changes with and without a transition.

#include "engine_test_support.h"

#include "core/gl_view.h"
#include "core/notification_center.h"
#include "input/touch_dispatcher.h"
#include "nodes/layer_color.h"
#include "nodes/scene.h"
#include "nodes/transition_scene.h"
#include "render/renderer.h"

#include <string>
#include <thread>
#include <vector>

using namespace kit;

namespace kit_test {
namespace {

// A scene that logs its stage callbacks and counts its frames.
class LoggedScene : public Scene {
public:
    // The returned scene belongs to the autorelease pool, which a frame drains, so the caller must
    // hand it to the Director or retain it before the next frames() call. The log pointer is set
    // before anyone can put the scene on stage, because the stage callbacks write through it
    // unchecked.
    static LoggedScene* make(const std::string& name, std::vector<std::string>* log) {
        auto* s = new LoggedScene();
        s->init();
        s->name_ = name;
        s->log_ = log;
        s->scheduleUpdate();
        s->autorelease();
        return s;
    }
    // Entering logs after the base call and leaving logs before it, so an entry is written while
    // the scene is still in the state it names or is about to leave.
    void onEnter() override {
        Scene::onEnter();
        log_->push_back(name_ + " enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_->push_back(name_ + " finish");
    }
    void onExitTransitionDidStart() override {
        log_->push_back(name_ + " start");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back(name_ + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        log_->push_back(name_ + " cleanup");
        Scene::cleanup();
    }
    void update(float) override { ++updates; }
    // The count rises once per visit by the renderer, which lets a test tell a frame that drew the
    // scene from one that only updated it.
    void draw(Renderer*, const AffineTransform&) override { ++draws; }
    int updates = 0;
    int draws = 0;

private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

class DirectorTest : public EngineTest {
protected:
    // Scenes keep a raw pointer to this vector. As a fixture member it outlives TearDown, so a
    // scene that leaves the stage there can still log.
    std::vector<std::string> log_;
};

TEST_F(DirectorTest, StoppedLoopRunsNoUpdateAndNoDraw) {
    LoggedScene* scene = LoggedScene::make("A", &log_);
    director()->runWithScene(scene);
    frames(3);
    EXPECT_EQ(scene->updates, 3);
    EXPECT_EQ(scene->draws, 3);
    director()->stopAnimation();
    EXPECT_FALSE(director()->isAnimating());
    frames(10);
    EXPECT_EQ(scene->updates, 3);
    EXPECT_EQ(scene->draws, 3);
    // The ten frames asked for while stopped do not count either, so the total stays at 3.
    EXPECT_EQ(director()->getTotalFrames(), 3u);
    director()->startAnimation();
    frames(2);
    EXPECT_EQ(scene->updates, 5);
    EXPECT_EQ(scene->draws, 5);
    EXPECT_FLOAT_EQ(director()->getDeltaTime(), 1.f / 60.f) << "headless frames step a fixed 1/60 s";
}

TEST_F(DirectorTest, FrameDrawsTheSceneThroughTheRendererAndDrainsThePool) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(10, 20, 30, 255)));
    scene->addChild(LayerColor::create(Color4B(10, 20, 30, 128), 50.f, 50.f));
    director()->runWithScene(scene);
    frames(1);
    const Renderer::FrameStats stats = Renderer::getInstance()->getFrameStats();
    // One quad comes from the layer that fills the window and one from the 50 x 50 layer. They
    // differ in alpha, yet the colour travels with the vertices and does not split the batch.
    EXPECT_EQ(stats.quads, 2u);
    EXPECT_EQ(stats.drawCalls, 1u) << "same shader and blend: one batch";

    // The destructor reports through a pointer to a local, so the test can see the death without
    // touching the dead object.
    struct Counted : Ref {
        int* deaths;
        ~Counted() override { ++*deaths; }
    };
    int deaths = 0;
    auto* c = new Counted();
    c->deaths = &deaths;
    // This hands the only reference to the pool, so draining it at the end of the next frame
    // destroys the object.
    c->autorelease();
    frames(1);
    EXPECT_EQ(deaths, 1);
}

// Frame sizes are in window pixels and the expected height is in design points: 320 * frameH /
// frameW.
struct DesignCase {
    float frameW, frameH;
    float expectedHeight;
};

TEST_F(DirectorTest, FixedWidthDesignHeightFollowsTheFrameAspect) {
    // For 720 x 1280 the scale is 720 / 320 = 2.25 and the height 1280 / 2.25 = 568.89 points; 768
    // x 1024 gives 426.67.
    for (const DesignCase& c : {DesignCase{720.f, 1280.f, 320.f * 16.f / 9.f}, DesignCase{768.f, 1024.f, 320.f * 4.f / 3.f},
                                DesignCase{640.f, 1136.f, 568.f}, DesignCase{1080.f, 2340.f, 320.f * 2340.f / 1080.f}}) {
        director()->setOpenGLView(GLView::createNull(Size(c.frameW, c.frameH)));
        // As the game does: it passes the height it computed itself.
        director()->setDesignResolutionSize(320.f, c.frameH / (c.frameW / 320.f), ResolutionPolicy::FIXED_WIDTH);
        const Size win = director()->getWinSize();
        EXPECT_FLOAT_EQ(win.width, 320.f);
        EXPECT_NEAR(win.height, c.expectedHeight, 1e-3f) << c.frameW << "x" << c.frameH;
        EXPECT_EQ(director()->getVisibleSize(), win);
        // These pixels follow the content scale and not the frame: the width is 640 here even when
        // the frame is 1080 wide.
        EXPECT_EQ(director()->getWinSizeInPixels(), win * 2.f) << "content scale 2";
        EXPECT_FLOAT_EQ(director()->getOpenGLView()->getScaleX(), c.frameW / 320.f);
    }
    // A new view keeps the design width; its height follows the new frame.
    director()->setOpenGLView(GLView::createNull(Size(640.f, 960.f)));
    // The scale is 640 / 320 = 2, so 960 pixels become 480 points without another call to
    // setDesignResolutionSize.
    EXPECT_EQ(director()->getWinSize(), Size(320.f, 480.f));
}

TEST_F(DirectorTest, WindowPixelsBecomeDesignPointsWithYUp) {
    GLView* view = director()->getOpenGLView();  // 640 x 1136 pixels, 320 points wide
    // Window y grows downwards from the top, so pixel row 0 is the design's top edge at 568.
    EXPECT_EQ(view->convertToDesign(0.f, 0.f), Vec2(0.f, 568.f));
    EXPECT_EQ(view->convertToDesign(640.f, 1136.f), Vec2(320.f, 0.f));
    // The input is in window pixels, not points: x is 320 / 2 = 160 and y is 568 - 568 / 2 = 284,
    // the centre.
    EXPECT_EQ(director()->convertToGL(Vec2(320.f, 568.f)), Vec2(160.f, 284.f));
    // And back: a design point is touched where the window shows it, on any frame shape.
    for (const Size frame : {Size(640.f, 1136.f), Size(750.f, 1334.f), Size(1536.f, 2048.f), Size(1170.f, 2532.f)}) {
        director()->setOpenGLView(GLView::createNull(frame));
        director()->setDesignResolutionSize(320.f, frame.height / (frame.width / 320.f), ResolutionPolicy::FIXED_WIDTH);
        GLView* v = director()->getOpenGLView();
        for (const Vec2 p : {Vec2(0.f, 0.f), Vec2(160.f, 100.f), Vec2(319.5f, 30.25f)}) {
            // On the 750 x 1334 frame the scale is 2.34375, so the point (160, 100) lies at pixel
            // (375, 1099.625). Such scales round in float, hence the tolerance on the way back.
            const Vec2 px = v->convertToFrame(p);
            const Vec2 back = v->convertToDesign(px.x, px.y);
            EXPECT_NEAR(back.x, p.x, 1e-3f) << frame.width << "x" << frame.height;
            EXPECT_NEAR(back.y, p.y, 1e-3f) << frame.width << "x" << frame.height;
        }
        EXPECT_EQ(v->convertToFrame(Vec2(0.f, 0.f)), Vec2(0.f, frame.height)) << "the bottom left corner";
    }
}

TEST_F(DirectorTest, ReplaceSceneTakesEffectAfterTheNextFramesUpdates) {
    LoggedScene* a = LoggedScene::make("A", &log_);
    a->retain();  // read after it has left
    director()->runWithScene(a);
    EXPECT_EQ(director()->getRunningScene(), a) << "the first scene runs at once";
    frames(1);
    log_.clear();
    LoggedScene* b = LoggedScene::make("B", &log_);  // made after the frame drained its pool
    director()->replaceScene(b);
    // replaceScene only notes the request; no callback runs until a frame carries it out.
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_TRUE(log_.empty());
    frames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"A start", "A exit", "A cleanup", "B enter", "B finish"}));
    EXPECT_EQ(director()->getRunningScene(), b);
    // One update is from the first frame and one from the frame of the change. With B's zero
    // updates and one draw this fixes the order inside a frame: updates, scene change, drawing.
    EXPECT_EQ(a->updates, 2) << "A got that frame's update before it left";
    EXPECT_EQ(b->updates, 0);
    EXPECT_EQ(b->draws, 1);
    a->release();
}

TEST_F(DirectorTest, TheLaterOfTwoReplacementsWins) {
    LoggedScene* a = LoggedScene::make("A", &log_);
    director()->runWithScene(a);
    director()->replaceScene(LoggedScene::make("B", &log_));
    director()->replaceScene(LoggedScene::make("C", &log_));
    // Clearing after both requests leaves just what the frame logs. B must be absent from it,
    // since a scene that never entered has no stage to leave.
    log_.clear();
    frames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"A start", "A exit", "A cleanup", "C enter", "C finish"}));
}

TEST_F(DirectorTest, TransitionEntersTheNewSceneAtOnceAndFinishesAfterItsDuration) {
    LoggedScene* a = LoggedScene::make("A", &log_);
    a->retain();  // read after it has left
    director()->runWithScene(a);
    frames(1);
    log_.clear();
    LoggedScene* b = LoggedScene::make("B", &log_);
    // At 1/60 s a frame, 0.2 s is 12 steps. The frame that brings the transition on has already
    // run its updates, so it adds no progress and the end comes on the 13th frame.
    TransitionScene* t = TransitionScene::create(0.2f, b);
    ASSERT_NE(t, nullptr);
    director()->replaceScene(t);
    frames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"A start", "B enter"}));
    EXPECT_EQ(director()->getRunningScene(), t);
    EXPECT_EQ(t->getOutScene(), a);
    EXPECT_FALSE(director()->getTouchDispatcher()->isDispatchEvents()) << "no touches during a transition";
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());

    log_.clear();
    frames(11);
    EXPECT_TRUE(log_.empty());
    EXPECT_NEAR(t->getProgress(), 11.f / 12.f, 1e-3f);
    // A drew once alone, once in the frame of the change and 11 times since: 1 + 1 + 11 = 13. B
    // missed the first of these, and its updates also lack the frame of the change.
    EXPECT_EQ(a->draws, 13) << "both scenes draw during the transition";
    EXPECT_EQ(b->draws, 12);
    EXPECT_EQ(b->updates, 11) << "the new scene's timers run during the transition";
    frames(1);
    // The 12th step completes the transition, and the Director moves on to B within the same
    // frame. A's cleanup comes last, after B has been told that the transition is over.
    EXPECT_EQ(log_, (std::vector<std::string>{"A exit", "B finish", "A cleanup"}));
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    EXPECT_FALSE(a->isRunning());
    log_.clear();
    frames(2);
    EXPECT_TRUE(log_.empty()) << "B does not enter a second time";
    a->release();
}

TEST_F(DirectorTest, ReplacingDuringATransitionEndsItFirst) {
    LoggedScene* a = LoggedScene::make("A", &log_);
    director()->runWithScene(a);
    director()->replaceScene(TransitionScene::create(1.f, LoggedScene::make("B", &log_)));
    frames(3);
    log_.clear();
    LoggedScene* c = LoggedScene::make("C", &log_);
    director()->replaceScene(TransitionScene::create(0.1f, c));
    frames(1);
    // The unfinished transition is completed first, which makes B an ordinary running scene. B can
    // then be the outgoing scene of the second transition, so it gets its finish before its start.
    EXPECT_EQ(log_, (std::vector<std::string>{"A exit", "B finish", "A cleanup", "B start", "C enter"}));
    // The 0.1 s take 6 steps, so 7 frames leave one to spare for rounding.
    frames(7);
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_EQ(log_.back(), "B cleanup");
}

TEST_F(DirectorTest, PurgeTakesTheRunningSceneOffTheStage) {
    LoggedScene* a = LoggedScene::make("A", &log_);
    director()->runWithScene(a);
    frames(2);
    log_.clear();
    director()->purge();
    // Purging acts at once, without a frame, and sends the same three callbacks as a replacement.
    EXPECT_EQ(log_, (std::vector<std::string>{"A start", "A exit", "A cleanup"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getTotalFrames(), 0u);
}

TEST_F(DirectorTest, PurgeDuringATransitionTakesBothScenesOffTheStage) {
    director()->runWithScene(LoggedScene::make("A", &log_));
    director()->replaceScene(TransitionScene::create(1.f, LoggedScene::make("B", &log_)));
    frames(2);
    log_.clear();
    director()->purge();
    // The transition is completed before B is taken down, so each scene gets its callbacks in
    // pairs. Touch dispatch, switched off by the transition, is on again afterwards.
    EXPECT_EQ(log_, (std::vector<std::string>{"A exit", "B finish", "A cleanup", "B start", "B exit", "B cleanup"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
}

TEST_F(DirectorTest, WallClockFrameAfterARestartHasZeroTime) {
    // Reporting a real window makes the Director measure the clock instead of stepping 1/60 s.
    struct WindowView : GLView {
        bool isHeadless() const override { return false; }
    };
    auto* view = new WindowView();
    view->autorelease();
    director()->setOpenGLView(view);
    director()->setDesignResolutionSize(320.f, 568.f, ResolutionPolicy::FIXED_WIDTH);
    // This frame sets the time from which the next one is measured.
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    frames(1);
    // The bound lies below the 20 ms slept, so small clock differences do not fail the test.
    EXPECT_GE(director()->getDeltaTime(), 0.015f);
    director()->stopAnimation();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    director()->startAnimation();
    frames(1);
    EXPECT_EQ(director()->getDeltaTime(), 0.f) << "the stopped time is not one long frame";
}

TEST_F(DirectorTest, RestoreGLStateAnnouncesTheReturn) {
    int heard = 0;
    NotificationCenter::getInstance()->addObserver(this, kEventComeToForeground, [&](Ref*) { ++heard; });
    director()->restoreGLState();
    EXPECT_EQ(heard, 1);
    // The observer holds a reference to the local counter, so it must go before the test returns.
    NotificationCenter::getInstance()->removeAllObservers(this);
}

}  // namespace
}  // namespace kit_test
