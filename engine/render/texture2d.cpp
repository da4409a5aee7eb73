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
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace kit {
namespace {

// A function-local static is built on first use, so the list exists before the first texture
// registers itself.
std::vector<Texture2D*>& registry() {
    static std::vector<Texture2D*> live;
    return live;
}

}  // namespace

// A picture waiting for its decode. The queue holds its own reference, so a texture dropped (or a
// program ending) before the decode is done does not wait for it.
struct Texture2D::PendingDecode {
    enum class State { Queued, Running, Done };
    std::mutex mutex;
    std::condition_variable decoded;
    State state = State::Queued;  // Running: on the worker, or on the thread that needed it first
    bool dropped = false;         // the texture is gone: not worth decoding
    std::string path;
    std::vector<uint8_t> bytes;  // the file, until its decode starts
    bool premultipliedFile = false;
    FilePicture picture;

    // Decodes on the calling thread; the caller has set state to Running.
    void decode() {
        std::vector<uint8_t> data;
        {
            std::lock_guard<std::mutex> lock(mutex);
            data.swap(bytes);
        }
        FilePicture decodedPicture = readPicture(path, data, premultipliedFile, true);
        std::vector<uint8_t>().swap(data);
        std::lock_guard<std::mutex> lock(mutex);
        picture = std::move(decodedPicture);
        state = State::Done;
        decoded.notify_all();
    }
};

namespace {

// The pictures decoded later go through one worker thread, one after another, at a lower priority
// than the GL thread: the frames that show meanwhile come first, and at most one picture's buffers
// are in flight. Made at the first picture and never destroyed (the process may end while it works).
class DecodeQueue {
public:
    static DecodeQueue* get() {
        static DecodeQueue* queue = new DecodeQueue();
        return queue;
    }

    // False when no thread can be had (the caller decodes at the first bind instead).
    bool push(std::shared_ptr<Texture2D::PendingDecode> job);

private:
    void run();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Texture2D::PendingDecode>> jobs_;
    bool started_ = false;
};

bool DecodeQueue::push(std::shared_ptr<Texture2D::PendingDecode> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
        try {
            std::thread([this] { run(); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        started_ = true;
    }
    jobs_.push_back(std::move(job));
    wake_.notify_one();
    return true;
}

void DecodeQueue::run() {
#if defined(__linux__)
    // Below the GL thread, as a phone's background work runs (nice 10); Linux's nice is per thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    for (;;) {
        std::shared_ptr<Texture2D::PendingDecode> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            // Taken by the thread that needed it first, or dropped with its texture.
            if (job->state != Texture2D::PendingDecode::State::Queued || job->dropped) continue;
            job->state = Texture2D::PendingDecode::State::Running;
        }
        job->decode();
    }
}

}  // namespace

Texture2D::Texture2D() { registry().push_back(this); }

Texture2D::~Texture2D() {
    if (pending_) {
        std::lock_guard<std::mutex> lock(pending_->mutex);
        pending_->dropped = true;
    }
    auto& live = registry();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    Renderer* r = Renderer::getInstance();
    if (!fromTarget_ && name_ && r->hasContext() && generation_ == r->getContextGeneration())
        glstate::deleteTexture(name_);
}

// Returns a copy, so the caller's loop survives textures registering or leaving meanwhile; the
// pointers in it own nothing.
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
    pending->path = fullPath;
    pending->bytes = std::move(bytes);
    pending->premultipliedFile = premultipliedFile;
    // A build without threads, or no thread to be had: the first bind decodes the file, as for
    // one read without a context.
    if (kBackgroundLaunch != std::launch::async || !DecodeQueue::get()->push(pending)) pending.reset();
    Texture2D* t = createWithPicture(std::move(header));
    if (t) t->pending_ = std::move(pending);
    return t;
}

bool Texture2D::isDecodeDone() const {
    if (!pending_) return false;
    std::lock_guard<std::mutex> lock(pending_->mutex);
    return pending_->state == PendingDecode::State::Done;
}

bool Texture2D::finishDecode(bool wait) {
    if (!pending_) return false;
    FilePicture picture;
    {
        std::unique_lock<std::mutex> lock(pending_->mutex);
        if (pending_->state != PendingDecode::State::Done) {
            if (!wait) return false;
            const auto start = std::chrono::steady_clock::now();
            if (pending_->state == PendingDecode::State::Queued) {
                // Its turn has not come: decoded here rather than after the pictures queued before it.
                pending_->state = PendingDecode::State::Running;
                lock.unlock();
                pending_->decode();
                lock.lock();
            } else {
                pending_->decoded.wait(lock, [this] { return pending_->state == PendingDecode::State::Done; });
            }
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
    // With no file to reread, this copy is what reload uploads into a new context. A 2 x 3 picture
    // keeps 24 bytes.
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

// Gives 0 for a name from an older context, so callers can't bind a stale one.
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
        // Reached only when no name belongs to this context; otherwise the existing name is kept
        // and glTexImage2D replaces its contents.
        GLuint tex = 0;
        glGenTextures(1, &tex);
        name_ = tex;
        generation_ = r->getContextGeneration();
    }
    glstate::bindTexture2D(name_);
    // RGBA rows are multiples of 4 bytes (3 pixels take 12), so this alignment expects no padding
    // between rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    applyFilter();
    return r->checkGLError("Texture2D upload") == 0;
}

// Acts on whichever texture is bound, so callers bind theirs first. GL's default minification
// filter needs mipmaps, which upload doesn't supply, so the filter must be set here.
void Texture2D::applyFilter() const {
    const GLint f = antiAlias_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    // NPOT textures in ES 2.0 need clamping.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The choice is remembered even without a valid name and takes effect at the next upload.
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
        // Quads already queued must be drawn before the filter changes, or they would be sampled
        // with the new one.
        Renderer::getInstance()->flush();
        glstate::bindTexture2D(n);
        applyFilter();
    }
}

}  // namespace kit
