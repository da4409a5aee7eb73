// Time that is not play: a context rebuild counts nothing, and a stall or a slow build's frames
// advance the game by at most the cap, on a view that runs on the wall clock like a window.

#include "core/director.h"
#include "core/gl_view.h"
#include "core/scheduler.h"
#include "nodes/node.h"
#include "nodes/scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class WallClockView : public kit::GLView {
public:
    static WallClockView* create() {
        auto* view = new WallClockView();
        view->autorelease();
        return view;
    }
    bool isHeadless() const override { return false; }
};

class StallTest : public ::testing::Test {
protected:
    void SetUp() override {
        director->purge();
        director->setOpenGLView(WallClockView::create());
        director->runWithScene(kit::Scene::create());
        // Made after the purge, which empties the autorelease pool a node made earlier sits in.
        owner = kit::Node::create();
        owner->retain();
        director->getScheduler()->scheduleUpdate([this](float dt) { played += dt; }, owner, 0, false);
        director->mainLoop();  // the first frame after a start counts 0
        played = 0.f;
    }
    void TearDown() override {
        director->getScheduler()->unscheduleAllForTarget(owner);
        owner->release();
        director->purge();
        director->setOpenGLView(nullptr);
    }
    void frameAfter(int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        director->mainLoop();
    }
    kit::Director* director = kit::Director::getInstance();
    kit::Node* owner = nullptr;
    float played = 0.f;
};

// The host remakes the context (a new surface, F11 in a window): reloading every texture takes a
// third of a second or more, and none of it is play.
TEST_F(StallTest, AContextRebuildIsNoPlayTime) {
    frameAfter(20);
    played = 0.f;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the rebuild
    director->restoreGLState();
    director->mainLoop();
    EXPECT_EQ(director->getDeltaTime(), 0.f);
    EXPECT_EQ(played, 0.f);
    // The frames after it keep their own time again.
    frameAfter(20);
    EXPECT_GT(director->getDeltaTime(), 0.015f);
    EXPECT_LE(director->getDeltaTime(), kit::Director::kMaxFrameTime);
}

// A sanitizer build in a window draws a few frames a second: every one of them is capped, so the
// game slows down rather than jumping.
TEST_F(StallTest, EveryFrameOfASlowBuildIsCapped) {
    for (int i = 0; i < 4; ++i) {
        frameAfter(150);
        EXPECT_FLOAT_EQ(director->getDeltaTime(), kit::Director::kMaxFrameTime) << i;
    }
    EXPECT_FLOAT_EQ(played, 4 * kit::Director::kMaxFrameTime);
}

}  // namespace
