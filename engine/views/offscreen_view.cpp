/*
 * Renders without a window into an EGL context that the view owns from create to its destructor.
 * The context and its framebuffer are made together at one size, so a resize replaces both. A
 * replacement has to be followed by Director::restoreGLState: setFrameSize and simulateContextLoss
 * do that themselves, while createContext leaves it to the caller.
 */
#include "views/offscreen_view.h"

#include "base/log.h"
#include "core/director.h"
#include "render/renderer.h"

#include <cmath>

namespace kit {

OffscreenView* OffscreenView::create(int pixelsWide, int pixelsHigh) {
    if (pixelsWide < 1 || pixelsHigh < 1) {
        log("OffscreenView: bad size %dx%d", pixelsWide, pixelsHigh);
        return nullptr;
    }
    auto* v = new OffscreenView();
    if (!v->egl_.create(pixelsWide, pixelsHigh)) {
        // Not yet autoreleased, the view is given up here by hand.
        v->release();
        return nullptr;
    }
    v->frameSize_ = Size(float(pixelsWide), float(pixelsHigh));
    v->updateDesignResolution();
    v->autorelease();
    return v;
}

OffscreenView::~OffscreenView() { egl_.destroyContext(); }

void OffscreenView::swapBuffers() { egl_.finish(); }

void OffscreenView::setFrameSize(float widthPixels, float heightPixels) {
    const int w = int(std::lround(widthPixels)), h = int(std::lround(heightPixels));
    if (w < 1 || h < 1) return;
    // Compared after rounding: 640.4 gives 640, which keeps a context 640 wide.
    if (w != egl_.getPixelsWide() || h != egl_.getPixelsHigh()) {
        egl_.destroyContext();
        if (egl_.create(w, h)) Director::getInstance()->restoreGLState();
    }
    GLView::setFrameSize(float(w), float(h));
}

void OffscreenView::dropContext() { egl_.destroyContext(); }

bool OffscreenView::createContext() {
    if (egl_.isValid()) return true;
    return egl_.create(int(frameSize_.width), int(frameSize_.height));
}

bool OffscreenView::simulateContextLoss() {
    dropContext();
    // On failure the view is left without a context and nothing is restored.
    if (!createContext()) return false;
    Director::getInstance()->restoreGLState();
    return true;
}

bool OffscreenView::saveScreenshot(const std::string& path) {
    if (!egl_.isValid()) {
        log("OffscreenView: no context, %s not saved", path.c_str());
        return false;
    }
    return Renderer::getInstance()->saveFramebuffer(path);
}

}  // namespace kit
