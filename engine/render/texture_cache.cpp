/*
 * Hands out one shared texture per resolved file path. A load resolves the name, looks in
 * textures_, then tries a decoded picture waiting in prepared_, and otherwise reads the file;
 * insert() takes the cache's reference. addImages decodes on worker threads but creates textures
 * in file order, while addImagesDecodedLater lists unfinished ones in decoding_ for uploadDecoded
 * or uploadAllDecoded. That list holds plain pointers kept alive through textures_, so a texture
 * must leave it before the cache releases its reference.
 */
#include "render/texture_cache.h"

#include "base/background.h"
#include "base/log.h"
#include "render/image_io.h"
#include "render/renderer.h"
#include "render/texture2d.h"

#include "platform/file_utils.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace kit {

TextureCache* TextureCache::getInstance() {
    static TextureCache* instance = new TextureCache();  // kept until the process ends
    return instance;
}

TextureCache::~TextureCache() { purge(); }

std::string TextureCache::resolve(const std::string& nameOrPath) const {
    if (nameOrPath.empty()) return "";
    return FileUtils::getInstance()->fullPathForFilename(nameOrPath);
}

// The path alone is the key, so one file is not cached both as premultiplied and as straight. A
// request for the other kind still gets the texture as first loaded.
Texture2D* TextureCache::cached(const std::string& fullPath, bool premultipliedFile) const {
    auto it = textures_.find(fullPath);
    if (it == textures_.end()) return nullptr;
    if (it->second->isFilePremultiplied() != premultipliedFile)
        log("TextureCache: %s is asked for as %s, but was loaded as %s; kept as loaded", fullPath.c_str(),
            premultipliedFile ? "premultiplied" : "straight", premultipliedFile ? "straight" : "premultiplied");
    return it->second;
}

// The retain is the cache's own reference, given back by the remove methods and purge(). Null is
// not stored, so a failed file is tried again at the next request. Callers look the path up first,
// because overwriting an entry would leave its reference unreleased.
Texture2D* TextureCache::insert(const std::string& fullPath, Texture2D* texture) {
    if (!texture) return nullptr;
    texture->retain();
    textures_[fullPath] = texture;
    return texture;
}

void TextureCache::addPrepared(Texture2D::FilePicture&& picture) {
    if (picture.path.empty() || picture.width <= 0 || picture.pixels.getData() == nullptr) return;
    if (textures_.count(picture.path)) return;  // loaded already
    const std::string path = picture.path;
    prepared_[path] = std::move(picture);
}

// The picture leaves prepared_ even when it does not fit, so a mismatched request uses it up and
// its pixels do not linger.
bool TextureCache::takePrepared(const std::string& fullPath, bool premultipliedFile, Texture2D::FilePicture* out) {
    auto it = prepared_.find(fullPath);
    if (it == prepared_.end()) return false;
    Texture2D::FilePicture picture = std::move(it->second);
    prepared_.erase(it);
    // Without a context the pixels would not be uploaded now (and a different wish means
    // different pixels): the file is read as usual.
    if (picture.premultipliedFile != premultipliedFile || !Renderer::getInstance()->hasContext()) return false;
    *out = std::move(picture);
    return true;
}

Texture2D* TextureCache::addImage(const std::string& nameOrPath, bool premultipliedFile) {
    const std::string full = resolve(nameOrPath);
    if (full.empty()) {
        log("TextureCache: %s not found", nameOrPath.c_str());
        return nullptr;
    }
    if (Texture2D* t = cached(full, premultipliedFile)) return t;
    Texture2D::FilePicture picture;
    if (takePrepared(full, premultipliedFile, &picture)) return insert(full, Texture2D::createWithPicture(std::move(picture)));
    return insert(full, Texture2D::createWithFile(full, premultipliedFile));
}

std::vector<Texture2D*> TextureCache::addImages(const std::vector<ImageFile>& files) {
    std::vector<std::string> full(files.size());
    for (size_t i = 0; i < files.size(); ++i) full[i] = resolve(files[i].name);
    // One job for each file not in the cache yet (the first time it is named).
    struct Job {
        size_t file = 0;
        bool prepared = false;  // handed over decoded: nothing to read
        Texture2D::FilePicture preparedPicture;
        std::vector<uint8_t> bytes;
        std::future<Texture2D::FilePicture> picture;
    };
    std::vector<Job> jobs;
    jobs.reserve(files.size());  // no reallocation: running jobs read their bytes in place
    // SIZE_MAX marks a file without a job: not found, cached already, or named earlier in the
    // list. For uncached files a, b, a this becomes 0, 1, SIZE_MAX; cached() then serves the third
    // from what the first inserted, which works because the output loop runs in file order.
    std::vector<size_t> jobOf(files.size(), SIZE_MAX);
    for (size_t i = 0; i < files.size(); ++i) {
        if (full[i].empty() || textures_.count(full[i])) continue;
        const bool named = std::find(full.begin(), full.begin() + long(i), full[i]) != full.begin() + long(i);
        if (named) continue;
        jobOf[i] = jobs.size();
        jobs.emplace_back();
        jobs.back().file = i;
        jobs.back().prepared = takePrepared(full[i], files[i].premultipliedFile, &jobs.back().preparedPicture);
    }
    // Without a context only headers are read; nothing is worth a thread.
    const bool decode = Renderer::getInstance()->hasContext();
    // Touches only the file and bytes of the job, so the calling thread may store the future in
    // job.picture while a worker is already running this.
    auto run = [&files, &full, decode](const Job& job) {
        return Texture2D::readPicture(full[job.file], job.bytes, files[job.file].premultipliedFile, decode);
    };
    // At most one decode per processor is in flight, so no more decoded pictures wait in memory
    // than can be made at once; a job that gets no thread is decoded here when its turn comes.
    const size_t window = decode ? std::max<size_t>(1, std::thread::hardware_concurrency()) : 1;
    auto start = [&](size_t j) {
        if (j >= jobs.size()) return;
        Job& job = jobs[j];
        if (job.prepared) return;
        job.bytes = image_io::readFile(full[job.file]);
        if (!decode) return;
        try {
            // std::async copies its arguments, and a Job cannot be copied because of its future.
            // std::cref passes the element of jobs itself, which must stay in place until its
            // picture is fetched.
            job.picture = std::async(kBackgroundLaunch, run, std::cref(job));
        } catch (const std::system_error&) {
            // No thread to be had: decoded in turn below.
        }
    };
    for (size_t j = 0; j < std::min(window, jobs.size()); ++j) start(j);

    std::vector<Texture2D*> out(files.size(), nullptr);
    for (size_t i = 0; i < files.size(); ++i) {
        if (full[i].empty()) {
            log("TextureCache: %s not found", files[i].name.c_str());
            continue;
        }
        if (jobOf[i] == SIZE_MAX) {
            out[i] = cached(full[i], files[i].premultipliedFile);
            continue;
        }
        // Every job is started (its file read) before its turn: the window moves one by one.
        Job& job = jobs[jobOf[i]];
        // get() waits for the decode and rethrows what it threw. The future is not valid without a
        // context or when no thread could be had; run() then does the work here.
        Texture2D::FilePicture picture = job.prepared          ? std::move(job.preparedPicture)
                                         : job.picture.valid() ? job.picture.get()
                                                               : run(job);
        std::vector<uint8_t>().swap(job.bytes);
        // With a window of 4 and 10 jobs, jobs 0 to 3 start before the loop, the turn of job 0
        // starts job 4 and that of job 5 starts job 9; later calls fall past the end and do
        // nothing.
        start(jobOf[i] + window);
        out[i] = insert(full[i], Texture2D::createWithPicture(std::move(picture)));
    }
    return out;
}

std::vector<Texture2D*> TextureCache::addImagesDecodedLater(const std::vector<ImageFile>& files) {
    if (!Renderer::getInstance()->hasContext()) return addImages(files);
    std::vector<Texture2D*> out(files.size(), nullptr);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string full = resolve(files[i].name);
        if (full.empty()) {
            log("TextureCache: %s not found", files[i].name.c_str());
            continue;
        }
        // insert() runs inside this loop, so a file named twice is found here the second time and
        // is not decoded again.
        if (Texture2D* t = cached(full, files[i].premultipliedFile)) {
            out[i] = t;
            continue;
        }
        Texture2D::FilePicture picture;
        if (takePrepared(full, files[i].premultipliedFile, &picture)) {
            out[i] = insert(full, Texture2D::createWithPicture(std::move(picture)));  // decoded already
            continue;
        }
        out[i] = insert(full, Texture2D::createDecodingLater(full, image_io::readFile(full), files[i].premultipliedFile));
        if (out[i] && out[i]->isDecodePending()) decoding_.push_back(out[i]);
    }
    return out;
}

bool TextureCache::uploadDecoded() {
    // Textures still being decoded are passed over, so a slow picture does not hold up a later one
    // that is ready.
    for (auto it = decoding_.begin(); it != decoding_.end();) {
        Texture2D* t = *it;
        if (!t->isDecodePending()) {
            it = decoding_.erase(it);  // drawn already (and uploaded then)
            continue;
        }
        if (t->isDecodeDone()) {
            t->finishDecode(false);
            decoding_.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

void TextureCache::uploadAllDecoded() {
    std::vector<Texture2D*> all;
    all.swap(decoding_);
    for (Texture2D* t : all) t->finishDecode(true);
}

// Counts pending entries instead of taking the size, because a texture uploaded by being drawn
// stays listed until uploadDecoded comes across it.
size_t TextureCache::getDecodingCount() const {
    size_t n = 0;
    for (const Texture2D* t : decoding_) n += t->isDecodePending() ? 1 : 0;
    return n;
}

void TextureCache::forgetDecoding(const Texture2D* texture) {
    decoding_.erase(std::remove(decoding_.begin(), decoding_.end(), texture), decoding_.end());
}

size_t TextureCache::getTotalBytes() const {
    size_t bytes = 0;
    for (const auto& kv : textures_) bytes += kv.second->getMemoryBytes();
    return bytes;
}

std::vector<const Texture2D*> TextureCache::getTextures() const {
    std::vector<const Texture2D*> out;
    out.reserve(textures_.size());
    for (const auto& kv : textures_) out.push_back(kv.second);
    return out;
}

Texture2D* TextureCache::getTextureForKey(const std::string& fullPath) const {
    auto it = textures_.find(fullPath);
    if (it != textures_.end()) return it->second;
    const std::string full = resolve(fullPath);
    if (full.empty()) return nullptr;
    it = textures_.find(full);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            textures_.erase(it);
            forgetDecoding(texture);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& nameOrPath) {
    auto it = textures_.find(nameOrPath);
    if (it == textures_.end()) it = textures_.find(resolve(nameOrPath));
    if (it == textures_.end()) return;
    Texture2D* t = it->second;
    textures_.erase(it);
    forgetDecoding(t);
    t->release();
}

void TextureCache::removeUnusedTextures() {
    // A count of 1 is the reference taken in insert(), so nobody else has retained the texture.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            forgetDecoding(it->second);
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::reloadAllTextures() {
    for (Texture2D* t : Texture2D::liveTextures()) t->reload();
}

// Moving the map to a local empties the cache before the first release; the clear() is there
// because a moved-from map has no guaranteed content. Textures retained elsewhere survive.
void TextureCache::purge() {
    prepared_.clear();
    decoding_.clear();
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& kv : all) kv.second->release();
}

}  // namespace kit
