#pragma once
// A surfaceless EGL context on Mesa drawing into an FBO of a given pixel size (colour RGBA8,
// depth 24 / stencil 8). Needs no X server. The off-screen view and the GL tests stand on it.

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class EglOffscreen {
public:
    EglOffscreen() = default;
    ~EglOffscreen();
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    /// Makes the display, an ES 2.0 context and the FBO, makes them current and tells the
    /// renderer. False (with a log line) when EGL or the FBO is not available.
    bool create(int pixelsWide, int pixelsHigh);
    /// Whether the context exists.
    bool isValid() const { return context_ != nullptr; }
    /// Throws the context away (the renderer is told first when it draws with this one; another
    /// current context stays current). The display is shared by every off-screen context of
    /// the process and stays initialised.
    void destroyContext();
    /// destroyContext, then a new context of the same size.
    bool recreateContext();
    /// Makes the context current again.
    void makeCurrent();
    /// The FBO that frames draw into.
    unsigned getFramebuffer() const { return fbo_; }
    /// Width in pixels.
    int getPixelsWide() const { return width_; }
    /// Height in pixels.
    int getPixelsHigh() const { return height_; }
    /// Stencil bits of the FBO.
    int getStencilBits() const { return stencilBits_; }
    /// Waits for GL to finish the frame (what a swap would do).
    void finish();

private:
    bool makeFramebuffer();
    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    void* config_ = nullptr;   // EGLConfig
    unsigned fbo_ = 0, color_ = 0, depthStencil_ = 0;
    int width_ = 0, height_ = 0, stencilBits_ = 0;
    unsigned generation_ = 0;  // the renderer's context generation this context was given
};

}  // namespace kit
