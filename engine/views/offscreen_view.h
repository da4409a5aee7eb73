#pragma once
// A view without a window: a surfaceless EGL context on Mesa drawing into an FBO of a given
// pixel size. Frames step a fixed 1/60 s (headless). Screenshots read the FBO.

#include "core/gl_view.h"
#include "render/egl_offscreen.h"

#include <string>

namespace kit {

class OffscreenView : public GLView {
public:
    /// A view of the given frame size (pixels); null (with a log line) when EGL is unavailable.
    static OffscreenView* create(int pixelsWide, int pixelsHigh);
    ~OffscreenView() override;

    bool hasContext() const override { return egl_.isValid(); }
    /// Waits for GL to finish the frame (nothing is shown).
    void swapBuffers() override;
    bool isHeadless() const override { return true; }
    void makeCurrent() override { egl_.makeCurrent(); }
    /// The frame size is fixed by the FBO; a change makes a new FBO (and context).
    void setFrameSize(float widthPixels, float heightPixels) override;

    /// Throws the context away (render targets keep a copy of their pixels first).
    void dropContext();
    /// Makes a new context if there is none; the caller then runs Director::restoreGLState.
    bool createContext();
    /// dropContext + createContext + Director::restoreGLState: a full context loss and recovery.
    bool simulateContextLoss();
    /// Saves the last finished frame as PNG (or JPEG by extension).
    bool saveScreenshot(const std::string& path);
    /// Stencil bits of the FBO (8).
    int getStencilBits() const { return egl_.getStencilBits(); }

private:
    OffscreenView() = default;
    EglOffscreen egl_;
};

}  // namespace kit
