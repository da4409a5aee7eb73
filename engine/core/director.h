#pragma once
// Runs the scenes and the frame loop. One mainLoop() call is one frame: the actions and the
// scheduler advance by the frame time, a requested scene change takes effect, the running scene
// is drawn through the Renderer, the view shows the frame and the frame's autorelease pool is
// drained. A stopped loop (stopAnimation) runs no update and draws nothing until started again.

#include "base/geometry.h"
#include "core/gl_view.h"

#include <atomic>
#include <chrono>

namespace kit {

class ActionManager;
class KeypadDispatcher;
class Scene;
class Scheduler;
class TouchDispatcher;

/// The notification the Director posts after restoring the GL state (no payload).
constexpr const char* kEventComeToForeground = "event_come_to_foreground";

class Director {
public:
    /// The longest frame time a wall-clock frame passes on (seconds): after a stall (a window
    /// dragged, the process stopped) one frame advances the game by at most 1/15 s, so physics
    /// and timers never take one huge step. Headless frames always use the animation interval.
    static constexpr float kMaxFrameTime = 1.f / 15.f;

    static Director* getInstance();

    /// Runs the first scene at once (with a scene already running it acts as replaceScene).
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the next frame, after that frame's updates. A
    /// TransitionScene plays first; its in-scene then becomes the running scene. A later request
    /// before the change takes effect wins.
    void replaceScene(Scene* scene);
    /// The running scene (a TransitionScene while one plays), or null.
    Scene* getRunningScene() const { return runningScene_; }
    /// The scene waiting to replace the running one, or null.
    Scene* getNextScene() const { return nextScene_; }

    /// Stops the frame loop: mainLoop does nothing but drain the frame pool. Like startAnimation,
    /// safe to call from another thread (the host restarts the loop after an advertisement).
    void stopAnimation();
    /// Starts the frame loop again; the first frame after it has a frame time of 0 (wall clock).
    void startAnimation();
    bool isAnimating() const { return animating_; }
    /// Seconds per frame (1/60 by default); also the fixed step of a headless view.
    void setAnimationInterval(double seconds);
    /// Every frame steps exactly the animation interval, on screen too (a host that paces the
    /// frames itself and wants them repeatable); headless views always do.
    void setFixedStep(bool fixed) { fixedStep_ = fixed; }
    double getAnimationInterval() const { return animationInterval_; }

    /// The window size in design points.
    Size getWinSize() const;
    /// The window size in points times the content scale factor.
    Size getWinSizeInPixels() const;
    /// The part of the design area on screen (all of it under FIXED_WIDTH).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    /// Sets the design resolution of the view (points).
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    /// Picture pixels per point (2 for the "hd" pictures).
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return contentScaleFactor_; }
    /// The view to draw on (retained; null restores a null view). The design resolution
    /// carries over to a new view.
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    /// A window pixel (y down) as a design point (y up).
    Vec2 convertToGL(const Vec2& windowPixels) const;

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_; }
    KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_; }

    /// One frame: dt = the animation interval when the view is headless, the wall clock otherwise
    /// (at most kMaxFrameTime).
    void mainLoop();
    /// The frame time of the last frame (seconds, at most kMaxFrameTime on the wall clock).
    float getDeltaTime() const { return deltaTime_; }
    /// Frames run since start (or since purge).
    unsigned int getTotalFrames() const { return totalFrames_; }

    /// Logs the frame counters once a second while on.
    void setDisplayStats(bool enabled) { displayStats_ = enabled; }
    bool isDisplayStats() const { return displayStats_; }

    /// After a context loss: the renderer's GL state, shaders, textures and render targets are
    /// restored in the current context, then kEventComeToForeground is posted. The next frame
    /// counts no time: the rebuild is not play.
    void restoreGLState();
    /// Drops the scenes, timers, actions and input delegates, and restarts the frame count (tests).
    void purge();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();
    ~Director() = default;
    void setNextScene();
    void exitScene(Scene* scene);
    /// A running transition ends at once: its in-scene becomes the running scene.
    void endTransitionNow();
    void computeDeltaTime();

    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    GLView* view_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    TouchDispatcher* touchDispatcher_ = nullptr;
    KeypadDispatcher* keypadDispatcher_ = nullptr;

    std::atomic<bool> animating_{true};
    std::atomic<bool> nextDeltaTimeZero_{true};
    bool displayStats_ = false;
    double animationInterval_ = 1.0 / 60.0;
    float contentScaleFactor_ = 1.f;
    float deltaTime_ = 0.f;
    bool fixedStep_ = false;
    unsigned int totalFrames_ = 0;
    std::chrono::steady_clock::time_point lastFrame_;
    std::chrono::steady_clock::time_point lastStatsLog_;
    unsigned int framesSinceStats_ = 0;
};

}  // namespace kit
