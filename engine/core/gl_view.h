#pragma once
// The surface the game draws on, and where touches and the back key come in. This base class is
// the null view: no GL context, a fixed frame size, headless; the EGL, SDL and host views derive
// from it. The view maps window pixels (y down) to design points (y up) through the design
// resolution.

#include "base/geometry.h"
#include "base/ref.h"

#include <utility>
#include <vector>

namespace kit {

class Touch;

/// How the design resolution fits the frame.
enum class ResolutionPolicy {
    /// The design width is kept; the design height follows the frame's aspect ratio.
    FIXED_WIDTH,
};

class GLView : public Ref {
public:
    /// A null view of the given frame size (pixels); autoreleased.
    static GLView* createNull(const Size& frameSizePixels = Size(640.f, 1136.f));
    ~GLView() override;

    /// Whether a GL context exists (the null view has none).
    virtual bool hasContext() const { return false; }
    /// The frame size in pixels.
    virtual Size getFrameSize() const { return frameSize_; }
    /// Changes the frame size (pixels); the design height follows under FIXED_WIDTH.
    virtual void setFrameSize(float widthPixels, float heightPixels);
    /// Shows the finished frame.
    virtual void swapBuffers() {}
    /// Whether frames run without a window (fixed 1/60 s steps).
    virtual bool isHeadless() const { return true; }
    /// Handles window events; false when the user asked to quit.
    virtual bool pollEvents() { return true; }
    /// Makes the view's context current.
    virtual void makeCurrent() {}

    /// Sets the design resolution (points) and policy.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    /// The design size in points: the frame size until a design resolution is set.
    Size getDesignResolutionSize() const;
    /// Whether a design resolution was set (else the design size is the frame size).
    bool hasDesignResolution() const { return hasDesign_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    /// A strip at the bottom of the frame that the host keeps for its own views (as a phone's
    /// activity lays an ad view out under the GL view): the design area is the frame above it,
    /// and points in the strip have negative design y. 0 by default.
    void setHostStrip(float bottomPixels);
    float getHostStripPixels() const { return hostStrip_; }
    /// The strip's height in design points.
    float getHostStripPoints() const { return hostStrip_ / scaleY_; }
    /// The whole frame in design points (the design area and the host's strip).
    Size getFrameSizeInPoints() const;
    /// Pixels per design point horizontally / vertically.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// A window pixel (y down) as a design point (y up).
    Vec2 convertToDesign(float xPixels, float yPixels) const;
    /// A design point (y up) as a window pixel (y down): where a finger on the glass touches it.
    Vec2 convertToFrame(const Vec2& design) const;
    /// A finger down and up at a design point, through the touch handlers as a host's would come.
    void tapDesignPoint(const Vec2& design, int id = 0);

    /// Touches from the host, in window pixels (y down), sent on to the TouchDispatcher.
    void handleTouchesBegin(int n, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int n, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int n, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int n, const int ids[], const float xs[], const float ys[]);
    /// The back key; true when a delegate took it.
    bool handleBackKey();
    /// The number of fingers down.
    size_t getActiveTouchCount() const { return touches_.size(); }

protected:
    GLView() = default;
    void updateDesignResolution();

    Size frameSize_{640.f, 1136.f};
    Size designSize_;
    bool hasDesign_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::FIXED_WIDTH;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float hostStrip_ = 0.f;  // pixels

private:
    enum class Phase { Moved, Ended, Cancelled };
    void handleTouchesFinish(int n, const int ids[], const float xs[], const float ys[], Phase phase);
    Touch* touchOf(int id) const;
    // Fingers down, by host id (retained), and touches ended that the view may use again once
    // nobody else holds them: a tap does not touch the heap once warm.
    std::vector<std::pair<int, Touch*>> touches_;
    std::vector<Touch*> spare_;
    std::vector<Touch*> list_;  // the touches of the event being dispatched
};

}  // namespace kit
