/*
 * Opens an SDL window with a GL ES 2.0 context and turns SDL events into touches, key and back
 * callbacks and focus changes. create sizes and opens the window, then makeContext sets up GL and
 * reports it to the renderer; recreateContext repeats that second half on the same window.
 * pollEvents drains the queue and sends mouse events through handleMouse and mouseTouch, with
 * mouseDown_ keeping begin, move and end paired.
 */
#include "views/sdl_window_view.h"

#include "base/log.h"
#include "core/application.h"
#include "render/gl_state.h"
#include "render/renderer.h"

#include <SDL2/SDL.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// Share of the screen's usable area a window may take.
constexpr float kScreenShare = 0.92f;
// The mouse is finger 0.
constexpr int kMouseTouchId = 0;

}  // namespace

SdlWindowView* SdlWindowView::create(const std::string& title, int pixelsWide, int pixelsHigh) {
    if (pixelsWide < 1 || pixelsHigh < 1) return nullptr;
    // GL ES through EGL on every SDL backend, like a phone.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // SDL video and its GL library stay loaded for the process once opened: unloading the GL
    // driver with the last window would make a new window pay for loading it again, and leaves
    // the driver's memory unaccounted for.
    static bool videoReady = false;
    // Set only after both the video subsystem and the GL library are up, so a failed attempt is
    // made afresh on the next create.
    if (!videoReady) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            log("SdlWindowView: SDL video unavailable: %s", SDL_GetError());
            return nullptr;
        }
        // The attributes first: they decide which GL library (EGL for ES) gets loaded.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            log("SdlWindowView: no GL ES library: %s", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
        videoReady = true;
    }

    // Scale the portrait frame down to fit the screen, keeping its shape.
    int w = pixelsWide, h = pixelsHigh;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // The smallest of three factors, so the window is never enlarged. A 1080x1920 frame on a
        // usable area of 1920x1040 gives min(1, 1.64, 0.498): the height decides, and the window
        // becomes 538x957.
        const float s = std::min({1.f, kScreenShare * usable.w / float(w), kScreenShare * usable.h / float(h)});
        w = std::max(1, int(std::lround(w * s)));
        h = std::max(1, int(std::lround(h * s)));
    }
    auto* v = new SdlWindowView();
    v->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!v->window_) {
        log("SdlWindowView: cannot open a window: %s", SDL_GetError());
        v->release();
        return nullptr;
    }
    return autoreleasedOrNull(v, v->makeContext());
}

// Needs an open window_ and no live context_, since the handle is overwritten; recreateContext
// deletes and clears the old one first.
bool SdlWindowView::makeContext() {
    SDL_GLContext ctx = SDL_GL_CreateContext(window_);
    if (!ctx) {
        log("SdlWindowView: no GL ES 2.0 context: %s", SDL_GetError());
        return false;
    }
    context_ = ctx;
    SDL_GL_MakeCurrent(window_, ctx);
    SDL_GL_SetSwapInterval(1);
    // Window size in SDL's units, drawable size in pixels; on a high-DPI screen they can differ,
    // and windowToFrame needs both.
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    frameSize_ = Size(float(dw), float(dh));
    updateDesignResolution();
    glstate::invalidate();
    glstate::bindFramebuffer(0);
    GLint bits = 0;
    // The stencil size set in create is a request, so what the window really got is read back.
    // Fewer than 8 bits is logged but does not fail.
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    stencilBits_ = bits;
    if (bits < 8) log("SdlWindowView: the window has %d stencil bits", int(bits));
    Renderer::getInstance()->onContextCreated(0);
    // Read after onContextCreated, so it stands for this context; teardown compares it to tell
    // whether the renderer still uses this one.
    generation_ = Renderer::getInstance()->getContextGeneration();
    return true;
}

SdlWindowView::~SdlWindowView() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        Renderer* r = Renderer::getInstance();
        // When the renderer has moved on to another context, that one must not be reported lost
        // because this view closes.
        if (r->hasContext() && r->getContextGeneration() == generation_) r->onContextLost();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) SDL_DestroyWindow(window_);
}

unsigned SdlWindowView::getWindowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

void SdlWindowView::swapBuffers() {
    if (window_ && context_) SDL_GL_SwapWindow(window_);
}

void SdlWindowView::makeCurrent() {
    if (window_ && context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

// The renderer hears of the loss while the old context is still current. If no new context can be
// made, context_ stays null, and swapBuffers and makeCurrent do nothing.
bool SdlWindowView::recreateContext() {
    if (context_) {
        makeCurrent();
        Renderer* r = Renderer::getInstance();
        if (r->hasContext() && r->getContextGeneration() == generation_) r->onContextLost();
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    return makeContext();
}

// A 540-wide window with a 1080-wide drawable turns wx 100 into fx 200. A window size of zero
// passes the position through instead of dividing by it.
void SdlWindowView::windowToFrame(float wx, float wy, float& fx, float& fy) const {
    fx = windowW_ > 0 ? wx * frameSize_.width / float(windowW_) : wx;
    fy = windowH_ > 0 ? wy * frameSize_.height / float(windowH_) : wy;
}

// phase is 0 for begin, 1 for move, 2 for end and anything else for cancel (pollEvents sends 3). A
// touch handler replaces the normal delivery rather than adding to it.
void SdlWindowView::mouseTouch(int phase, float x, float y) {
    if (touchHandler_) {
        touchHandler_(phase, x, y);
        return;
    }
    const int id = kMouseTouchId;
    switch (phase) {
        case 0: handleTouchesBegin(1, &id, &x, &y); break;
        case 1: handleTouchesMove(1, &id, &x, &y); break;
        case 2: handleTouchesEnd(1, &id, &x, &y); break;
        default: handleTouchesCancel(1, &id, &x, &y); break;
    }
}

void SdlWindowView::handleMouse(int kind, float wx, float wy) {
    float x = 0.f, y = 0.f;
    windowToFrame(wx, wy, x, y);
    switch (kind) {
        case SDL_MOUSEBUTTONDOWN:
            // A second press before the release would begin the same finger twice.
            if (mouseDown_) return;
            mouseDown_ = true;
            mouseTouch(0, x, y);
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) mouseTouch(1, x, y);
            break;
        case SDL_MOUSEBUTTONUP:
            // Drops the release of a press that a focus loss already cancelled, so the touch does
            // not end twice.
            if (!mouseDown_) return;
            mouseDown_ = false;
            mouseTouch(2, x, y);
            break;
    }
}

void SdlWindowView::notifyFocus(bool focused) {
    if (focusHandler_) {
        focusHandler_(focused);
        return;
    }
    // Without a handler of its own the application goes to the background and comes back.
    if (Application* app = Application::getInstance()) {
        if (focused)
            app->enterForeground();
        else
            app->enterBackground();
    }
}

// Empties the queue before returning, so events behind an SDL_QUIT are still handled. quit_ is not
// reset here: later calls return false too.
bool SdlWindowView::pollEvents() {
    SDL_Event e;
    const Uint32 mine = getWindowId();
    while (SDL_PollEvent(&e)) {
        // Events of windows closed earlier in this process are not ours.
        if ((e.type == SDL_WINDOWEVENT && e.window.windowID != mine) ||
            ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.windowID != mine) ||
            (e.type == SDL_MOUSEMOTION && e.motion.windowID != mine) ||
            (e.type == SDL_KEYDOWN && e.key.windowID != mine))
            continue;
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL also makes mouse events out of touches; those carry SDL_TOUCH_MOUSEID and
                // are skipped, as are the other buttons.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    handleMouse(e.type, float(e.button.x), float(e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) handleMouse(e.type, float(e.motion.x), float(e.motion.y));
                break;
            case SDL_KEYDOWN:
                // A held key counts once; otherwise holding the back key would go back again and
                // again.
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                    e.key.keysym.sym == SDLK_AC_BACK) {
                    if (backHandler_)
                        backHandler_();
                    else
                        handleBackKey();
                } else if (keyHandler_) {
                    keyHandler_(int(e.key.keysym.sym));
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    if (mouseDown_) {
                        // A press that cannot end in this window is cancelled.
                        mouseDown_ = false;
                        // The touch is cancelled before the focus loss is passed on. The position
                        // is not where the pointer was.
                        mouseTouch(3, 0.f, 0.f);
                    }
                    if (focused_) notifyFocus(false);
                    focused_ = false;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    // Only changes count: a window manager may repeat itself.
                    if (!focused_) notifyFocus(true);
                    focused_ = true;
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Both sizes are refreshed together, or windowToFrame would scale clicks by
                    // the old ratio.
                    SDL_GetWindowSize(window_, &windowW_, &windowH_);
                    int dw = 0, dh = 0;
                    SDL_GL_GetDrawableSize(window_, &dw, &dh);
                    GLView::setFrameSize(float(dw), float(dh));
                }
                break;
            default:
                break;
        }
    }
    return !quit_;
}

}  // namespace kit
