/*
 * Keeps one shared texture per resolved full path and owns one reference to each. Lookups go
 * through resolve(), so different names for the same file meet at one map entry, and addImage()
 * loads only when that entry is absent. The removal methods give up the map's reference, so a
 * texture that someone else has retained outlives its entry.
 */
#include "render/texture_cache.h"

#include "base/log.h"
#include "render/texture2d.h"

#include "platform/file_utils.h"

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

Texture2D* TextureCache::addImage(const std::string& nameOrPath) {
    const std::string full = resolve(nameOrPath);
    if (full.empty()) {
        log("TextureCache: %s not found", nameOrPath.c_str());
        return nullptr;
    }
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second;
    Texture2D* t = Texture2D::createWithFile(full);
    if (!t) return nullptr;
    // This is the map's own reference, which each removal path gives back with one release(). A
    // failed load returned earlier and left no entry, so the next call tries the file again.
    t->retain();
    textures_[full] = t;
    return t;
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
    t->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of one means that only the map's reference is left.
        if (it->second->getReferenceCount() == 1) {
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

void TextureCache::purge() {
    // The map is emptied before the first release, so code run by a texture's destructor cannot
    // find a half-released entry here.
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& kv : all) kv.second->release();
}

}  // namespace kit
