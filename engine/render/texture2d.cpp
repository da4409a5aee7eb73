#include "render/texture2d.h"

#include "base/background.h"
#include "base/log.h"
#include "render/gl_state.h"
#include "render/image_io.h"
#include "render/renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace kit {
namespace {

std::vector<Texture2D*>& registry() {
    static std::vector<Texture2D*> live;
    return live;
}

}  // namespace

// A decode on a thread of its own. The thread holds its own reference, so a texture dropped (or a
// program ending) before the decode is done does not wait for it.
struct Texture2D::PendingDecode {
    std::mutex mutex;
    std::condition_variable decoded;
    bool done = false;
    FilePicture picture;
};

Texture2D::Texture2D() { registry().push_back(this); }

Texture2D::~Texture2D() {
    auto& live = registry();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    Renderer* r = Renderer::getInstance();
    if (!fromTarget_ && name_ && r->hasContext() && generation_ == r->getContextGeneration())
        glstate::deleteTexture(name_);
}

std::vector<Texture2D*> Texture2D::liveTextures() { return registry(); }

Texture2D::FilePicture Texture2D::readPicture(const std::string& fullPath, const uint8_t* bytes, size_t size,
                                              bool premultipliedFile, bool decode) {
    FilePicture p;
    p.path = fullPath;
    p.premultipliedFile = premultipliedFile;
    int w = 0, h = 0;
    if (!image_io::readSize(bytes, size, w, h)) return p;
    const std::string refusal = sizeRefusal(w, h);
    if (!refusal.empty()) {
        p.refusal = refusal;  // width 0: no texture is made of it
        return p;
    }
    p.width = w;
    p.height = h;
    if (!decode) return p;
    // Decoded straight into the image (the decoder's own buffer) and premultiplied in place.
    if (!p.pixels.initWithData(bytes, size) || p.pixels.getWidth() != w || p.pixels.getHeight() != h) {
        p.pixels.clear();
        p.decodeFailed = true;
        return p;
    }
    if (!premultipliedFile) image_io::premultiply(p.pixels.getData(), p.pixels.getDataLen());
    return p;
}

std::string Texture2D::sizeRefusal(int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + " pixels";
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return size + ", more than the " + std::to_string(kMaxPictureSide) + " a side a picture may have";
    const int gl = Renderer::getInstance()->getMaxTextureSize();
    if (gl > 0 && (width > gl || height > gl))
        return size + ", more than the " + std::to_string(gl) + " a side this GL context takes";
    return "";
}

Texture2D* Texture2D::createWithPicture(FilePicture&& picture) {
    if (!picture.refusal.empty()) {
        log("Texture2D: refused %s: %s", picture.path.c_str(), picture.refusal.c_str());
        return nullptr;
    }
    if (picture.width <= 0 || picture.height <= 0) {
        log("Texture2D: %s is not a readable picture", picture.path.c_str());
        return nullptr;
    }
    auto* t = new Texture2D();
    t->path_ = std::move(picture.path);
    t->width_ = picture.width;
    t->height_ = picture.height;
    t->premultiplied_ = true;
    t->filePremultiplied_ = picture.premultipliedFile;
    if (Renderer::getInstance()->hasContext()) {
        if (!picture.pixels.isEmpty()) {
            t->upload(picture.pixels.getData());
        } else if (picture.decodeFailed) {
            log("Texture2D: cannot decode %s", t->path_.c_str());
            t->failed_ = true;
        }
        // Not decoded at all (read without a context): the first bind decodes it.
    }
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithFile(const std::string& fullPath, bool premultipliedFile) {
    const std::vector<uint8_t> data = image_io::readFile(fullPath);
    return createWithPicture(readPicture(fullPath, data, premultipliedFile, Renderer::getInstance()->hasContext()));
}

Texture2D* Texture2D::createDecodingLater(const std::string& fullPath, std::vector<uint8_t> bytes,
                                          bool premultipliedFile) {
    if (!Renderer::getInstance()->hasContext()) return createWithPicture(readPicture(fullPath, bytes, premultipliedFile, false));
    FilePicture header = readPicture(fullPath, bytes, premultipliedFile, false);
    if (header.width <= 0) return createWithPicture(std::move(header));  // logged there
    auto pending = std::make_shared<PendingDecode>();
    if (kBackgroundLaunch != std::launch::async) {
        // A build without threads: the first bind decodes the file, as for one read without a context.
        pending.reset();
    } else {
        try {
            std::thread([pending, fullPath, premultipliedFile, data = std::move(bytes)] {
                FilePicture picture = readPicture(fullPath, data, premultipliedFile, true);
                std::lock_guard<std::mutex> lock(pending->mutex);
                pending->picture = std::move(picture);
                pending->done = true;
                pending->decoded.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: decoded at the first bind.
            pending.reset();
        }
    }
    Texture2D* t = createWithPicture(std::move(header));
    if (t) t->pending_ = std::move(pending);
    return t;
}

bool Texture2D::isDecodeDone() const {
    if (!pending_) return false;
    std::lock_guard<std::mutex> lock(pending_->mutex);
    return pending_->done;
}

bool Texture2D::finishDecode(bool wait) {
    if (!pending_) return false;
    FilePicture picture;
    {
        std::unique_lock<std::mutex> lock(pending_->mutex);
        if (!pending_->done) {
            if (!wait) return false;
            const auto start = std::chrono::steady_clock::now();
            pending_->decoded.wait(lock, [this] { return pending_->done; });
            log("Texture2D: %s was needed before its pixels were decoded: waited %.1f ms for the rest of the decode",
                path_.c_str(), std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        picture = std::move(pending_->picture);
    }
    pending_.reset();
    if (picture.pixels.isEmpty() || picture.width != width_ || picture.height != height_) {
        log("Texture2D: cannot decode %s", path_.c_str());
        failed_ = true;
        return true;
    }
    upload(picture.pixels.getData());
    return true;
}

Texture2D* Texture2D::createWithPixels(const uint8_t* rgba, int pixelsWide, int pixelsHigh,
                                       bool premultiplied) {
    if (!rgba || pixelsWide <= 0 || pixelsHigh <= 0) return nullptr;
    auto* t = new Texture2D();
    t->width_ = pixelsWide;
    t->height_ = pixelsHigh;
    t->premultiplied_ = premultiplied;
    t->pixels_.assign(rgba, rgba + size_t(pixelsWide) * size_t(pixelsHigh) * 4);
    if (Renderer::getInstance()->hasContext()) t->upload(t->pixels_.data());
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createForTarget(int pixelsWide, int pixelsHigh) {
    auto* t = new Texture2D();
    t->width_ = pixelsWide;
    t->height_ = pixelsHigh;
    t->premultiplied_ = true;
    t->fromTarget_ = true;
    t->autorelease();
    return t;
}

void Texture2D::adoptName(unsigned int name, unsigned generation) {
    name_ = name;
    generation_ = generation;
    if (name_) {
        glstate::bindTexture2D(name_);
        applyFilter();
    }
}

unsigned int Texture2D::getName() const {
    const Renderer* r = Renderer::getInstance();
    if (!r->hasContext() || generation_ != r->getContextGeneration()) return 0;
    return name_;
}

unsigned int Texture2D::ensureUploaded() const {
    Renderer* r = Renderer::getInstance();
    if (!r->hasContext()) return 0;
    if (name_ && generation_ == r->getContextGeneration()) return name_;
    if (pending_) {
        // Drawn before its pixels were uploaded between frames: they are taken now.
        const_cast<Texture2D*>(this)->finishDecode(true);
        return getName();
    }
    if (fromTarget_ || failed_) return 0;  // a target makes its own name; a bad file stays bad
    const_cast<Texture2D*>(this)->reload();
    return getName();
}

bool Texture2D::reload() {
    Renderer* r = Renderer::getInstance();
    if (!r->hasContext() || fromTarget_) return false;
    if (pending_) return finishDecode(true) && getName() != 0;
    if (!path_.empty()) {
        const FilePicture p = readPicture(path_, image_io::readFile(path_), filePremultiplied_, true);
        if (p.pixels.isEmpty() || p.width != width_ || p.height != height_) {
            log("Texture2D: cannot reload %s", path_.c_str());
            failed_ = true;
            return false;
        }
        failed_ = false;
        return upload(p.pixels.getData());
    }
    if (pixels_.empty()) return false;
    return upload(pixels_.data());
}

bool Texture2D::upload(const uint8_t* rgba) const {
    Renderer* r = Renderer::getInstance();
    if (!r->hasContext()) return false;
    // No flush here: uploads also happen from inside a flush (lazy upload), and every batch
    // binds its own texture through the state cache when it is drawn.
    if (!name_ || generation_ != r->getContextGeneration()) {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        name_ = tex;
        generation_ = r->getContextGeneration();
    }
    glstate::bindTexture2D(name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    applyFilter();
    return r->checkGLError("Texture2D upload") == 0;
}

void Texture2D::applyFilter() const {
    const GLint f = antiAlias_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    // NPOT textures in ES 2.0 need clamping.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Texture2D::setAntiAliasTexParameters() {
    antiAlias_ = true;
    if (const unsigned n = getName()) {
        Renderer::getInstance()->flush();
        glstate::bindTexture2D(n);
        applyFilter();
    }
}

void Texture2D::setAliasTexParameters() {
    antiAlias_ = false;
    if (const unsigned n = getName()) {
        Renderer::getInstance()->flush();
        glstate::bindTexture2D(n);
        applyFilter();
    }
}

}  // namespace kit
