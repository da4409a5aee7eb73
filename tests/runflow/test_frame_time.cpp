// The frame time of a wall-clock view after a stall.

#include "core/director.h"
#include "core/gl_view.h"
#include "core/scheduler.h"
#include "nodes/node.h"
#include "nodes/scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

/// A view that runs on the wall clock like a window, without a window.
class WallClockView : public kit::GLView {
public:
    static WallClockView* create() {
        auto* view = new WallClockView();
        view->autorelease();
        return view;
    }
    bool isHeadless() const override { return false; }
};

TEST(FrameTime, AStallAdvancesTheGameByAtMostTheCap) {
    kit::Director* director = kit::Director::getInstance();
    director->purge();
    director->setOpenGLView(WallClockView::create());
    director->runWithScene(kit::Scene::create());
    float passed = 0.f;
    kit::Scheduler* scheduler = director->getScheduler();
    kit::Node* owner = kit::Node::create();
    owner->retain();
    scheduler->scheduleUpdate([&](float dt) { passed += dt; }, owner, 0, false);
    director->mainLoop();  // the first frame after a start counts 0
    passed = 0.f;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    director->mainLoop();
    EXPECT_FLOAT_EQ(director->getDeltaTime(), kit::Director::kMaxFrameTime);
    EXPECT_FLOAT_EQ(passed, kit::Director::kMaxFrameTime);
    // An ordinary frame keeps its own time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    director->mainLoop();
    EXPECT_GT(director->getDeltaTime(), 0.015f);
    scheduler->unscheduleAllForTarget(owner);
    owner->release();
    director->purge();
    director->setOpenGLView(nullptr);
}

}  // namespace
