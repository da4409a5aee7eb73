#pragma once
// A desktop window with a GL ES 2.0 context (stencil 8) through SDL2. The portrait frame asked
// for is scaled down to fit the screen; the mouse acts as one finger, Escape and Backspace are
// the back key, losing and regaining focus send the application to the background and back.

#include "core/gl_view.h"

#include <functional>
#include <string>

struct SDL_Window;

namespace kit {

class SdlWindowView : public GLView {
public:
    /// A window showing a frame of pixelsWide x pixelsHigh (smaller when the screen is);
    /// null (with a log line) when SDL video or GL ES is unavailable.
    static SdlWindowView* create(const std::string& title, int pixelsWide, int pixelsHigh);
    ~SdlWindowView() override;

    bool hasContext() const override { return context_ != nullptr; }
    void swapBuffers() override;
    bool isHeadless() const override { return false; }
    /// Handles the queued window events; false once the window was closed.
    bool pollEvents() override;
    void makeCurrent() override;

    /// Called with false when the window loses focus and true when it gets it back (changes only).
    /// Without a handler the Application (if one exists) enters the background / foreground.
    void setFocusHandler(std::function<void(bool focused)> handler) { focusHandler_ = std::move(handler); }
    /// The mouse as one finger, in frame pixels (y down); phase 0 down, 1 moved, 2 up, 3 cancelled.
    /// With a handler the touches go to it instead of the view's handleTouches* (a host that
    /// records them passes them on itself).
    void setTouchHandler(std::function<void(int phase, float x, float y)> handler) { touchHandler_ = std::move(handler); }
    /// Gets the back key (Escape, Backspace, AC Back) instead of the view's handleBackKey.
    void setBackHandler(std::function<void()> handler) { backHandler_ = std::move(handler); }
    /// Gets every key press the view does not use itself (SDL key codes; F9-F11 for the host).
    void setKeyHandler(std::function<void(int sdlKey)> handler) { keyHandler_ = std::move(handler); }

    /// Throws the GL context away and makes a new one; the caller then runs Director::restoreGLState.
    bool recreateContext();
    /// The window's size on screen (screen coordinates).
    int getWindowWidth() const { return windowW_; }
    int getWindowHeight() const { return windowH_; }
    /// SDL's id of the window (events of other windows are ignored).
    unsigned getWindowId() const;
    /// Stencil bits of the window's framebuffer.
    int getStencilBits() const { return stencilBits_; }
    /// A window pixel position of a mouse event as a frame pixel (the drawable may be larger).
    void windowToFrame(float wx, float wy, float& fx, float& fy) const;

private:
    SdlWindowView() = default;
    bool makeContext();
    void handleMouse(int kind, float wx, float wy);
    /// A touch of the mouse finger: to the touch handler, else to the view.
    void mouseTouch(int phase, float x, float y);
    void notifyFocus(bool focused);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    int windowW_ = 0, windowH_ = 0, stencilBits_ = 0;
    unsigned generation_ = 0;  // the renderer's context generation of this window's context
    bool mouseDown_ = false;
    bool quit_ = false;
    bool focused_ = true;  // a new window is taken as focused
    std::function<void(bool)> focusHandler_;
    std::function<void(int)> keyHandler_;
    std::function<void()> backHandler_;
    std::function<void(int, float, float)> touchHandler_;
};

}  // namespace kit
