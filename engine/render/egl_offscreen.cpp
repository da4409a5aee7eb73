/*
 * Gives the renderer a GL ES 2 context with no window or EGL surface, drawing into a framebuffer
 * object of its own. create goes from display to config to context to framebuffer, and tells the
 * renderer last, once there is something to draw into. destroyContext undoes the context and
 * framebuffer but keeps the display, config and size, which lets recreateContext build a new
 * context from them. Several of these objects can exist together, so teardown compares context
 * generations to learn whether the renderer is still using this one.
 */
#include "render/egl_offscreen.h"

#include "base/log.h"
#include "render/gl_state.h"
#include "render/renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace kit {
namespace {

// One display for the process: every off-screen context shares it (EGL hands out the same
// handle), so terminating it for one would break the others. It lives until the process ends.
EGLDisplay sharedDisplay() {
    static EGLDisplay display = EGL_NO_DISPLAY;
    static bool tried = false;
    // A failed attempt is remembered too: later calls return EGL_NO_DISPLAY at once, without
    // trying or logging again.
    if (tried) return display;
    tried = true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        log("EGL: eglGetPlatformDisplayEXT is missing");
        return display;
    }
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, reinterpret_cast<void*>(EGL_DEFAULT_DISPLAY), nullptr);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        log("EGL: no surfaceless display (0x%04X)", unsigned(eglGetError()));
        return display;
    }
    display = dpy;
    return display;
}

}  // namespace

EglOffscreen::~EglOffscreen() { destroyContext(); }

bool EglOffscreen::create(int pixelsWide, int pixelsHigh) {
    if (pixelsWide < 1 || pixelsHigh < 1) return false;
    // Stored first because makeFramebuffer sizes its buffers from these, and recreateContext
    // passes them back in.
    width_ = pixelsWide;
    height_ = pixelsHigh;
    if (!display_) {
        EGLDisplay dpy = sharedDisplay();
        if (dpy == EGL_NO_DISPLAY) return false;
        display_ = dpy;
    }
    EGLDisplay dpy = static_cast<EGLDisplay>(display_);
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log("EGL: no GL ES API");
        return false;
    }
    if (!config_) {
        // The surface type is named because EGL's default asks for window support, which a
        // surfaceless display need not offer. No pbuffer is ever made here.
        const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_RED_SIZE, 8,
                                EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
        EGLConfig cfg = nullptr;
        EGLint n = 0;
        if (!eglChooseConfig(dpy, attrs, &cfg, 1, &n) || n < 1) {
            log("EGL: no RGBA8 GL ES 2 config");
            return false;
        }
        config_ = cfg;
    }
    const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, static_cast<EGLConfig>(config_), EGL_NO_CONTEXT, ctxAttrs);
    if (ctx == EGL_NO_CONTEXT) {
        log("EGL: cannot create a context (0x%04X)", unsigned(eglGetError()));
        return false;
    }
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        log("EGL: cannot make the surfaceless context current (0x%04X)", unsigned(eglGetError()));
        // context_ is not set yet, so destroyContext would skip this context; it has to be
        // destroyed here.
        eglDestroyContext(dpy, ctx);
        return false;
    }
    // Set before the framebuffer is made, so that destroyContext can clean up if that fails.
    context_ = ctx;
    glstate::invalidate();
    if (!makeFramebuffer()) {
        destroyContext();
        return false;
    }
    Renderer::getInstance()->onContextCreated(fbo_);
    // Read after the renderer has taken the context; destroyContext compares it to see whether the
    // renderer has since moved to another one.
    generation_ = Renderer::getInstance()->getContextGeneration();
    return true;
}

// Works on the current context and leaves the new framebuffer bound. On failure the objects stay
// in the members, for create to remove through destroyContext.
bool EglOffscreen::makeFramebuffer() {
    GLuint rb[2] = {0, 0};
    glGenRenderbuffers(2, rb);
    color_ = rb[0];
    depthStencil_ = rb[1];
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    fbo_ = fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    // One packed buffer is attached twice, since GL ES 2 has no combined depth and stencil
    // attachment point.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("EGL: off-screen framebuffer incomplete (0x%04X)", unsigned(status));
        return false;
    }
    GLint bits = 0;
    // Answers for the bound framebuffer, so it must be asked while fbo_ is bound.
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    stencilBits_ = bits;
    return true;
}

void EglOffscreen::destroyContext() {
    if (!context_) return;
    EGLDisplay dpy = static_cast<EGLDisplay>(display_);
    // Another context may be the one drawing now (a second view): it stays current afterwards.
    const EGLContext ours = static_cast<EGLContext>(context_);
    const EGLContext prevContext = eglGetCurrentContext();
    const EGLDisplay prevDisplay = eglGetCurrentDisplay();
    const EGLSurface prevDraw = eglGetCurrentSurface(EGL_DRAW), prevRead = eglGetCurrentSurface(EGL_READ);
    // GL deletes names in the current context, so ours must be current first; otherwise equal
    // numbers belonging to another view could be deleted. The previous binding was saved above for
    // this reason.
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ours);
    Renderer* r = Renderer::getInstance();
    const bool drawing = r->hasContext() && r->getContextGeneration() == generation_;
    // Told while our context is still current and its framebuffer still exists.
    if (drawing) r->onContextLost();
    if (fbo_) {
        GLuint fbo = fbo_;
        glDeleteFramebuffers(1, &fbo);
        GLuint rb[2] = {color_, depthStencil_};
        glDeleteRenderbuffers(2, rb);
    }
    fbo_ = color_ = depthStencil_ = 0;
    // A context that is still current is only marked for destruction by EGL, so it is released
    // first.
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, ours);
    context_ = nullptr;
    // If view A is destroyed while the renderer draws with the later view B, the generations
    // differ and B becomes current again. If the renderer was using ours, no context is left
    // current.
    if (!drawing && prevContext != EGL_NO_CONTEXT && prevContext != ours) {
        eglMakeCurrent(prevDisplay, prevDraw, prevRead, prevContext);
        glstate::invalidate();  // the cache described the context just destroyed
    }
}

bool EglOffscreen::recreateContext() {
    // With no context this step does nothing, so the call then simply creates one at the stored
    // size.
    destroyContext();
    return create(width_, height_);
}

void EglOffscreen::makeCurrent() {
    if (context_)
        eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                       static_cast<EGLContext>(context_));
}

void EglOffscreen::finish() {
    // glFinish blocks until the current context's commands are done. That may be another view's
    // context, so call makeCurrent first when there are several.
    if (context_) glFinish();
}

}  // namespace kit
