/*
 * Draws into one of two GL contexts: the one the host has made current, or an EGL one made here
 * when none is. create only sets sizes; attachContext picks the context and records the choice in
 * ownsContext_, by which the other methods act or leave things to the host. The renderer is
 * shared, so its context generation is compared to tell whether it still works with the host's
 * context.
 */
#include "views/host_view.h"

#include "base/log.h"
#include "core/director.h"
#include "render/renderer.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cmath>

namespace kit {

HostView* HostView::create(int pixelsWide, int pixelsHigh) {
    if (pixelsWide < 1 || pixelsHigh < 1) {
        log("HostView: bad size %dx%d", pixelsWide, pixelsHigh);
        return nullptr;
    }
    auto* v = new HostView();
    v->frameSize_ = Size(float(pixelsWide), float(pixelsHigh));
    v->updateDesignResolution();
    v->autorelease();
    return v;
}

HostView::~HostView() { egl_.destroyContext(); }

bool HostView::hasContext() const {
    if (ownsContext_) return egl_.isValid();
    return hostContext_ != nullptr && Renderer::getInstance()->hasContext();
}

bool HostView::attachContext() {
    Renderer* renderer = Renderer::getInstance();
    const EGLContext current = eglGetCurrentContext();
    // Without this test a second call would take the view's own context, still current from the
    // first, for the host's and destroy it.
    const bool ownIsCurrent = egl_.isValid() && current == ownContext_;
    if (current != EGL_NO_CONTEXT && !ownIsCurrent) {
        // The host's context. A new one (the old was lost with its surface) gets fresh GL objects.
        const bool known = hostContext_ == current && renderer->hasContext() &&
                           renderer->getContextGeneration() == hostGeneration_;
        // The same handle is not enough: if the renderer has since lost its context or been given
        // another, setup must run again.
        if (!known) {
            if (egl_.isValid()) egl_.destroyContext();
            // The names the renderer holds belong to a context that is gone: forget them.
            if (renderer->hasContext()) renderer->onContextLost();
            // The host may draw through a framebuffer other than 0, so whichever is bound at this
            // moment becomes the renderer's target.
            GLint fbo = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
            renderer->onContextCreated(unsigned(fbo));
            hostContext_ = current;
            hostGeneration_ = renderer->getContextGeneration();
        }
        ownsContext_ = false;
        return true;
    }
    // Forgetting the handle makes the host's context count as new when it comes back.
    hostContext_ = nullptr;
    if (egl_.isValid()) {
        egl_.makeCurrent();
        ownsContext_ = true;
        return true;
    }
    if (!egl_.create(int(frameSize_.width), int(frameSize_.height))) {
        log("HostView: no GL context is current and none could be made");
        ownsContext_ = false;
        return false;
    }
    ownContext_ = eglGetCurrentContext();
    ownsContext_ = true;
    return true;
}

void HostView::swapBuffers() {
    if (ownsContext_) egl_.finish();
}

void HostView::makeCurrent() {
    if (ownsContext_) egl_.makeCurrent();
}

void HostView::setFrameSize(float widthPixels, float heightPixels) {
    const int w = int(std::lround(widthPixels)), h = int(std::lround(heightPixels));
    if (w < 1 || h < 1) {
        log("HostView: frame size %gx%g ignored", widthPixels, heightPixels);
        return;
    }
    // Sizes are compared after rounding: 799.6 becomes 800, so a context 800 wide is kept.
    if (ownsContext_ && egl_.isValid() && (w != egl_.getPixelsWide() || h != egl_.getPixelsHigh())) {
        egl_.destroyContext();
        if (egl_.create(w, h)) {
            ownContext_ = eglGetCurrentContext();
            Director::getInstance()->restoreGLState();
        }
    }
    GLView::setFrameSize(float(w), float(h));
}

bool HostView::dropContext() {
    if (!ownsContext_) {
        log("HostView: the context is the host's; it is not dropped");
        return false;
    }
    // ownsContext_ stays true, so hasContext goes by egl_ and reports false until a context is
    // made again.
    egl_.destroyContext();
    return true;
}

bool HostView::saveScreenshot(const std::string& path) {
    if (!hasContext()) {
        log("HostView: no context, %s not saved", path.c_str());
        return false;
    }
    return Renderer::getInstance()->saveFramebuffer(path);
}

}  // namespace kit
