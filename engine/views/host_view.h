#pragma once
// The view of a host that owns the window and its GL context (an Android-style activity with a
// GL surface): the host makes its context current on the thread that draws and tells the view the
// surface size. When no context is current, the view makes a surfaceless EGL context with an FBO
// of the frame size itself, so a host without a window (a JVM on a server) still renders; that
// context is the view's own and can be thrown away to act out a context loss.

#include "core/gl_view.h"
#include "render/egl_offscreen.h"

#include <string>

namespace kit {

class HostView : public GLView {
public:
    /// A view of the given frame size (pixels) without a context yet; null for a bad size.
    static HostView* create(int pixelsWide, int pixelsHigh);
    ~HostView() override;

    /// Takes the context that is current on this thread (the host's), or makes the view's own
    /// when none is; the renderer is told when the context is new to it. False (with a log line)
    /// when there is none and none can be made.
    bool attachContext();
    /// Whether a context (the host's or the view's own) is attached.
    bool hasContext() const override;
    /// Own context: waits for GL to finish the frame. Host's context: nothing (the host swaps).
    void swapBuffers() override;
    /// With its own context nobody watches: frames step a fixed 1/60 s. With the host's, the wall clock.
    bool isHeadless() const override { return ownsContext_; }
    /// Makes the view's own context current again (the host's is the host's business).
    void makeCurrent() override;
    /// The surface size in pixels; the view's own context gets a framebuffer of the new size.
    void setFrameSize(float widthPixels, float heightPixels) override;

    /// Whether the attached context is the view's own.
    bool ownsContext() const { return ownsContext_; }
    /// Throws the view's own context away (render targets keep a copy of their pixels); the next
    /// attachContext makes a new one. False, doing nothing, when the context is the host's.
    bool dropContext();
    /// Saves the last finished frame as PNG (or JPEG by extension); false without a context.
    bool saveScreenshot(const std::string& path);

private:
    HostView() = default;
    EglOffscreen egl_;
    bool ownsContext_ = false;
    void* ownContext_ = nullptr;    // EGLContext the view made itself (valid while egl_ is)
    void* hostContext_ = nullptr;   // EGLContext of the host last attached
    unsigned hostGeneration_ = 0;   // the renderer's context generation given to it
};

}  // namespace kit
