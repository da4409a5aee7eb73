/*
 * Drives one frame at a time and decides which scene is on stage. mainLoop() works out the time
 * step, updates actions and then scheduled callbacks, performs a waiting scene change, draws, and
 * drains the frame pool. A replaced scene stays until that fixed point, with its successor waiting
 * in nextScene_, so a replaceScene() from a callback does not pull the running scene away beneath
 * it. runningScene_ and nextScene_ each own one reference. When the host gives no view, a null
 * view takes its place.
 */
#include "core/director.h"

#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/action_manager.h"
#include "core/notification_center.h"
#include "core/scheduler.h"
#include "input/keypad_dispatcher.h"
#include "input/touch_dispatcher.h"
#include "nodes/scene.h"
#include "nodes/transition_scene.h"
#include "render/renderer.h"
#include "render/texture_cache.h"

namespace kit {

Director* Director::getInstance() {
    static Director* instance = new Director();  // kept until the process ends
    return instance;
}

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      touchDispatcher_(new TouchDispatcher()),
      keypadDispatcher_(new KeypadDispatcher()) {
    view_ = GLView::createNull();
    view_->retain();
    lastFrame_ = lastStatsLog_ = std::chrono::steady_clock::now();
}

// --- scenes ------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // Only a first scene enters here and now; with one running or waiting, the change is left to
    // mainLoop().
    if (runningScene_ || nextScene_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    nextScene_ = scene;
    setNextScene();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director: replaceScene with no scene ignored");
        return;
    }
    // Retained before the waiting scene is released, so passing the same scene twice cannot delete
    // it. The last request of a frame wins: after A and then B, A is dropped and only B enters.
    scene->retain();
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
}

void Director::exitScene(Scene* scene) {
    // A scene that is not on stage skips the exit calls and gets only cleanup().
    if (scene->isRunning()) {
        scene->onExitTransitionDidStart();
        scene->onExit();
    }
    scene->cleanup();
}

void Director::endTransitionNow() {
    auto* transition = dynamic_cast<TransitionScene*>(runningScene_);
    if (!transition) return;
    Scene* in = transition->getInScene();
    // This reference becomes the one runningScene_ owns; it also keeps the in-scene alive when the
    // transition is released.
    in->retain();
    exitScene(transition);  // the out-scene leaves, the in-scene finishes entering
    runningScene_ = in;
    transition->release();
}

void Director::setNextScene() {
    Scene* next = nextScene_;  // this function owns the reference
    // Emptied before any scene call-back runs, so a replaceScene() made from one is kept for the
    // following frame.
    nextScene_ = nullptr;
    if (!next) return;
    if (next == runningScene_) {
        next->release();
        return;
    }
    auto* runningTransition = dynamic_cast<TransitionScene*>(runningScene_);
    // With a transition from A to B running, a waiting B is its normal end: B is on stage already
    // and must not enter twice. A waiting C ends the transition first, which leaves B running, and
    // B then gives way to C.
    if (runningTransition && next != runningTransition->getInScene()) {
        // Interrupted: the transition ends at once and its in-scene is what the new scene replaces.
        endTransitionNow();
        runningTransition = nullptr;
    }
    const bool fromOwnTransition = runningTransition != nullptr;  // next is its in-scene, on stage already
    if (auto* transition = dynamic_cast<TransitionScene*>(next)) {
        transition->setOutScene(runningScene_);  // the transition makes it leave
    } else if (runningScene_) {
        exitScene(runningScene_);
    }
    Scene* old = runningScene_;
    runningScene_ = next;
    if (old) old->release();
    if (!fromOwnTransition) {
        next->onEnter();
        if (next->isRunning()) next->onEnterTransitionDidFinish();
    }
}

// --- loop --------------------------------------------------------------------------------

void Director::stopAnimation() { animating_ = false; }

void Director::startAnimation() {
    if (animating_) return;
    nextDeltaTimeZero_ = true;  // before the loop can see it running
    animating_ = true;
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0.0) animationInterval_ = seconds;
}

void Director::computeDeltaTime() {
    const auto now = std::chrono::steady_clock::now();
    // Fixed-step and headless runs get the full interval on every frame, even right after
    // startAnimation(), so the step does not depend on the clock.
    if (fixedStep_ || view_->isHeadless()) {
        deltaTime_ = static_cast<float>(animationInterval_);
    } else if (nextDeltaTimeZero_) {
        deltaTime_ = 0.f;
    } else {
        deltaTime_ = std::chrono::duration<float>(now - lastFrame_).count();
        if (deltaTime_ < 0.f) deltaTime_ = 0.f;
        if (deltaTime_ > kMaxFrameTime) deltaTime_ = kMaxFrameTime;
    }
    nextDeltaTimeZero_ = false;
    lastFrame_ = now;
}

void Director::mainLoop() {
    // While stopped, the pool is still drained, or objects autoreleased meanwhile would pile up.
    // lastFrame_ stays old here, which is why startAnimation() asks for a zero step.
    if (!animating_) {
        TextureCache::getInstance()->uploadDecoded();
        AutoreleasePool::frame()->clear();
        return;
    }
    computeDeltaTime();
    ++totalFrames_;

    actionManager_->update(deltaTime_);
    scheduler_->update(deltaTime_);
    // After both updates and before drawing: this frame's callbacks ran with the old scene, and
    // the new one is drawn already.
    if (nextScene_) setNextScene();

    Renderer* renderer = Renderer::getInstance();
    // The host's strip (if any) lies under the design area: the scene is drawn above it.
    renderer->beginFrame(view_->getFrameSizeInPoints(), view_->getFrameSize());
    if (runningScene_) runningScene_->visit(renderer, AffineTransform::translation(0.f, view_->getHostStripPoints()));
    renderer->endFrame();
    view_->swapBuffers();
    // Pictures decoded on worker threads meanwhile go up between frames, one a frame.
    TextureCache::getInstance()->uploadDecoded();

    if (displayStats_) {
        ++framesSinceStats_;
        const auto now = std::chrono::steady_clock::now();
        const float seconds = std::chrono::duration<float>(now - lastStatsLog_).count();
        // Averaged over at least a second: 61 frames in 1.02 s are logged as 59.8 fps.
        if (seconds >= 1.f) {
            const Renderer::FrameStats s = renderer->getFrameStats();
            log("Director: %.1f fps, %u draw calls, %u quads", framesSinceStats_ / seconds, s.drawCalls, s.quads);
            framesSinceStats_ = 0;
            lastStatsLog_ = now;
        }
    }
    // Last, so that what went into the frame pool during the frame lives until drawing is over.
    AutoreleasePool::frame()->clear();
}

// --- window ------------------------------------------------------------------------------

Size Director::getWinSize() const { return view_->getDesignResolutionSize(); }

Size Director::getWinSizeInPixels() const { return getWinSize() * contentScaleFactor_; }

Size Director::getVisibleSize() const { return getWinSize(); }

Vec2 Director::getVisibleOrigin() const { return Vec2(); }

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    view_->setDesignResolutionSize(width, height, policy);
}

void Director::setContentScaleFactor(float factor) {
    if (factor > 0.f) contentScaleFactor_ = factor;
}

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    GLView* next = view ? view : GLView::createNull();
    next->retain();
    if (view_ && view_->hasDesignResolution() && !next->hasDesignResolution()) {
        const Size design = view_->getDesignResolutionSize();
        next->setDesignResolutionSize(design.width, design.height, view_->getResolutionPolicy());
    }
    if (view_) view_->release();
    view_ = next;
}

Vec2 Director::convertToGL(const Vec2& windowPixels) const {
    return view_->convertToDesign(windowPixels.x, windowPixels.y);
}

void Director::restoreGLState() {
    // Remaking the context and reloading the textures is no play time: the next frame counts 0.
    nextDeltaTimeZero_ = true;
    Renderer::getInstance()->restoreContext();
    NotificationCenter::getInstance()->postNotification(kEventComeToForeground);
}

void Director::purge() {
    if (nextScene_) {
        Scene* s = nextScene_;
        nextScene_ = nullptr;
        s->release();
    }
    // A running transition is ended first, so that its in-scene is left as the running scene and
    // gets the normal exit below.
    endTransitionNow();
    if (runningScene_) {
        Scene* s = runningScene_;
        exitScene(s);
        runningScene_ = nullptr;
        s->release();
    }
    // Comes after the scenes have exited, to drop whatever they left registered.
    scheduler_->unscheduleAll();
    actionManager_->removeAllActions();
    touchDispatcher_->removeAllDelegates();
    touchDispatcher_->setDispatchEvents(true);
    keypadDispatcher_->removeAllDelegates();
    animating_ = true;
    nextDeltaTimeZero_ = true;
    totalFrames_ = 0;
    deltaTime_ = 0.f;
    AutoreleasePool::frame()->clear();
}

}  // namespace kit
