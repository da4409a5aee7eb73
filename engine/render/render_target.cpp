/*
 * Owns an off-screen texture with its framebuffer and stencil buffer, and carries the picture from
 * one GL context to the next. makeGL() builds the GL objects, at once in create() or later through
 * ensureFramebuffer() or restore(), and generation_ records the context they belong to; the names
 * count only while it equals the renderer's. On a context loss the renderer walks the registry:
 * saveContents() copies the pixels into saved_, forgetGL() drops the names, and the next makeGL()
 * uploads the copy and empties it.
 */
#include "render/render_target.h"

#include "base/log.h"
#include "render/gl_state.h"
#include "render/image_io.h"
#include "render/renderer.h"
#include "render/texture2d.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

namespace kit {
namespace {

// Holds plain pointers without retaining them, so the destructor has to take each target out.
std::vector<RenderTarget*>& registry() {
    static std::vector<RenderTarget*> live;
    return live;
}

bool hasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const size_t n = std::strlen(name);
    // Accepts whole names only: the match must follow a space or the start of the list and end at
    // a space or the end of it. A longer extension name that merely contains this one does not
    // count.
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name))
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

}  // namespace

RenderTarget* RenderTarget::create(int pixelsWide, int pixelsHigh) {
    if (pixelsWide < 1 || pixelsHigh < 1) return nullptr;
    auto* t = new RenderTarget();
    t->width_ = pixelsWide;
    t->height_ = pixelsHigh;
    t->texture_ = Texture2D::createForTarget(pixelsWide, pixelsHigh);
    t->texture_->retain();
    registry().push_back(t);
    // Without a context the target is returned all the same, and ensureFramebuffer() builds its GL
    // objects later.
    if (Renderer::getInstance()->hasContext() && !t->makeGL()) {
        t->release();
        return nullptr;
    }
    t->autorelease();
    return t;
}

RenderTarget::~RenderTarget() {
    auto& live = registry();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Uses texture_ to find the GL name, so it comes before the release.
    destroyGL();
    safeRelease(texture_);
}

std::vector<RenderTarget*> RenderTarget::liveTargets() { return registry(); }

bool RenderTarget::makeGL() {
    Renderer* r = Renderer::getInstance();
    if (!r->hasContext()) return false;
    // Queued drawing belongs to the framebuffer bound now and has to go out before the binding
    // changes.
    r->flush();
    const unsigned was = glstate::boundFramebuffer();
    generation_ = r->getContextGeneration();

    GLuint tex = 0;
    glGenTextures(1, &tex);
    glstate::bindTexture2D(tex);
    // saved_ is already in GL's row order and uploads as it is. Without it the texels are
    // undefined until the clear further down.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 saved_.empty() ? nullptr : saved_.data());
    // The texture takes the name before the framebuffer is checked, so destroyGL() can find and
    // delete it if the check fails.
    texture_->adoptName(tex, generation_);

    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    fbo_ = fbo;
    glstate::bindFramebuffer(fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);

    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (hasExtension("GL_OES_packed_depth_stencil")) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
        depthStencil_ = rb;
    } else {
        // Without packed depth-stencil: a stencil-only buffer keeps clipping working.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
        stencilOnly_ = rb;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    bool ok = status == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) {
        log("RenderTarget: framebuffer incomplete (0x%04X) for %dx%d", unsigned(status), width_, height_);
    } else if (saved_.empty()) {
        // A new target starts transparent.
        glClearColor(0.f, 0.f, 0.f, 0.f);
        // glClear obeys the write masks, so they are opened first. Afterwards they go back to the
        // renderer's values, because its setters skip a call that matches what they remember.
        glStencilMask(0xFFFFFFFFu);
        glClearStencil(0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glStencilMask(r->getStencilState().writeMask);
        glDepthMask(r->getDepthWrite() ? GL_TRUE : GL_FALSE);
    }
    // The copy is good for one upload. If it stayed, a later sudden loss would bring back old
    // pixels instead of a cleared target.
    saved_.clear();
    saved_.shrink_to_fit();
    glstate::bindFramebuffer(was);
    r->checkGLError("RenderTarget::makeGL");
    if (!ok) destroyGL();
    return ok;
}

void RenderTarget::destroyGL() {
    Renderer* r = Renderer::getInstance();
    // Names of another generation may stand for other objects in the current context, so they are
    // forgotten, not deleted.
    if (fbo_ && r->hasContext() && generation_ == r->getContextGeneration()) {
        r->flush();
        // Deleting the bound framebuffer would make GL fall back to 0 without the cache knowing.
        if (glstate::boundFramebuffer() == fbo_) glstate::bindFramebuffer(r->getDefaultFramebuffer());
        GLuint fbo = fbo_;
        glDeleteFramebuffers(1, &fbo);
        GLuint rbs[2] = {depthStencil_, stencilOnly_};
        for (GLuint rb : rbs)
            if (rb) glDeleteRenderbuffers(1, &rb);
        if (texture_ && texture_->getName()) glstate::deleteTexture(texture_->getName());
    }
    forgetGL();
}

// Leaves saved_ alone, so that pixels saved just before are still there for the next makeGL().
void RenderTarget::forgetGL() {
    fbo_ = depthStencil_ = stencilOnly_ = 0;
    if (texture_) texture_->adoptName(0, 0);
}

unsigned int RenderTarget::ensureFramebuffer() {
    Renderer* r = Renderer::getInstance();
    if (!r->hasContext()) return 0;
    if (fbo_ && generation_ == r->getContextGeneration()) return fbo_;
    forgetGL();  // names of an older context
    return makeGL() ? fbo_ : 0;
}

int RenderTarget::getStencilBits() const {
    Renderer* r = Renderer::getInstance();
    if (!r->hasContext() || !fbo_ || generation_ != r->getContextGeneration()) return 0;
    return 8;  // both buffer layouts above hold 8 stencil bits
}

bool RenderTarget::readPixels(std::vector<uint8_t>& rgba) {
    Renderer* r = Renderer::getInstance();
    if (!r->hasContext()) return false;
    r->flush();
    const unsigned fbo = ensureFramebuffer();
    if (!fbo) return false;
    const unsigned was = glstate::boundFramebuffer();
    glstate::bindFramebuffer(fbo);
    rgba.resize(size_t(width_) * size_t(height_) * 4);
    // A row is width_ * 4 bytes, a multiple of 4, so this alignment adds no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glstate::bindFramebuffer(was);
    if (r->checkGLError("RenderTarget::readPixels") != 0) return false;
    image_io::flipRows(rgba, width_, height_);
    return true;
}

bool RenderTarget::saveToFile(const std::string& path) {
    std::vector<uint8_t> rgba;
    if (!readPixels(rgba)) {
        log("RenderTarget: no GL context, %s not saved", path.c_str());
        return false;
    }
    // Half-transparent white is held as 128, 128, 128, 128. A PNG gets 255, 255, 255, 128; a JPEG
    // keeps the grey 128.
    if (!image_io::isJpegName(path)) image_io::unpremultiply(rgba);
    return image_io::writeFile(path, rgba.data(), width_, height_);
}

void RenderTarget::saveContents() {
    Renderer* r = Renderer::getInstance();
    // Without this check readPixels() would build an empty framebuffer just to read it, and would
    // overwrite a copy still waiting in saved_.
    if (!r->hasContext() || !fbo_ || generation_ != r->getContextGeneration()) return;
    std::vector<uint8_t> rgba;
    if (!readPixels(rgba)) return;
    image_io::flipRows(rgba, width_, height_);  // back to GL's row order for the upload
    saved_ = std::move(rgba);
}

void RenderTarget::restore() {
    Renderer* r = Renderer::getInstance();
    if (!r->hasContext()) return;
    if (fbo_ && generation_ == r->getContextGeneration()) return;  // still valid
    forgetGL();
    makeGL();
}

}  // namespace kit
