/*
 * Maps frame names to retained frames and remembers which names each loaded sheet supplied.
 * Loading resolves the sheet's path, parses it, finds its texture and registers the frames that
 * fit. Removal works by name and also forgets the sheets listing that name, so that sheets_ holds
 * only sheets whose frames are all still cached.
 */
#include "nodes/sprite_frame_cache.h"

#include "base/log.h"
#include "nodes/sprite_frame.h"
#include "nodes/sprite_sheet.h"
#include "platform/file_utils.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"

#include <algorithm>

namespace kit {

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();  // kept until the process ends
    return instance;
}

// Null means no override: the sheet or its own name decides the texture.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return addSheet(plist, nullptr); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return addSheet(plist, &textureFile);
}

// Nothing is registered until both the sheet and its texture have loaded, so a failure leaves the
// cache's frames and sheets unchanged and the call can be repeated.
bool SpriteFrameCache::addSheet(const std::string& plist, const std::string* textureFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(plist);
    if (full.empty()) {
        log("SpriteFrameCache: sheet %s not found", plist.c_str());
        return false;
    }
    // Sheets are keyed by resolved path. One already loaded is not read again, even if a different
    // texture file is passed.
    if (sheets_.count(full)) return true;

    const std::string text = files->getStringFromFile(full);
    SpriteSheet sheet;
    std::string error;
    if (!parseSpriteSheet(text.data(), text.size(), &sheet, &error)) {
        log("SpriteFrameCache: sheet %s unreadable: %s", plist.c_str(), error.c_str());
        return false;
    }
    std::string textureName;
    if (textureFile) {
        textureName = *textureFile;
    } else if (!sheet.textureFileName.empty()) {
        // The metadata names the picture beside the sheet.
        const size_t slash = plist.find_last_of('/');
        // For example, "ui/icons.plist" naming "a.png" gives "ui/a.png".
        textureName = slash == std::string::npos ? sheet.textureFileName
                                                 : plist.substr(0, slash + 1) + sheet.textureFileName;
    } else {
        // With no name given, "ui/icons.plist" falls back to "ui/icons.png".
        const size_t dot = plist.find_last_of('.');
        textureName = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(textureName);
    if (!texture) {
        log("SpriteFrameCache: texture %s of sheet %s not found", textureName.c_str(), plist.c_str());
        return false;
    }
    for (const std::string& line : sheet.skipped) log("SpriteFrameCache: %s: frame %s", plist.c_str(), line.c_str());

    // This lookup creates the entry that marks the sheet as loaded, even if frames are skipped
    // below.
    std::vector<std::string>& names = sheets_[full];
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    for (const SpriteSheetFrame& f : sheet.frames) {
        if (f.rect.getMaxX() > tw || f.rect.getMaxY() > th) {
            log("SpriteFrameCache: %s: frame %s lies outside its %gx%g texture", plist.c_str(), f.name.c_str(), tw, th);
            continue;
        }
        addSpriteFrame(SpriteFrame::create(texture, f.rect, f.offset, f.sourceSize), f.name);
        names.push_back(f.name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining before the old entry is released keeps a frame alive when it is added again under
    // its own name.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_.emplace(name, frame);
    }
    // Lets the name be reported again if it goes missing later.
    reportedMissing_.erase(name);
}

// The returned frame stays owned by the cache; a caller that keeps it must retain it. insert()
// reports success only the first time, so a name looked up every frame is logged once.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    if (reportedMissing_.insert(name).second) log("SpriteFrameCache: frame '%s' not found", name.c_str());
    return nullptr;
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }

// The name is still compared after the map entry is erased, so it must not refer to a string
// stored in frames_ or sheets_. The callers below pass copies or moved-out strings.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    SpriteFrame* f = it->second;
    frames_.erase(it);
    f->release();
    // A sheet missing one of its frames counts as not loaded, so adding it again restores it.
    for (auto s = sheets_.begin(); s != sheets_.end();) {
        if (std::find(s->second.begin(), s->second.end(), name) != s->second.end())
            s = sheets_.erase(s);
        else
            ++s;
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    auto it = sheets_.find(full);
    if (it == sheets_.end()) return;
    // The names are moved out and the entry erased first, because removeSpriteFrameByName() itself
    // erases from sheets_. Another sheet that lists one of these names is forgotten as well.
    const std::vector<std::string> names = std::move(it->second);
    sheets_.erase(it);
    for (const std::string& n : names) removeSpriteFrameByName(n);
}

void SpriteFrameCache::removeSpriteFrames() {
    std::map<std::string, SpriteFrame*> old;
    // Swapping first means the maps are already empty while the frames are being released.
    old.swap(frames_);
    sheets_.clear();
    reportedMissing_.clear();
    for (auto& kv : old) kv.second->release();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> unused;
    // A count of 1 is the cache's own reference. Names are collected before removal because
    // erasing during this loop would invalidate its iterator.
    for (const auto& kv : frames_)
        if (kv.second->getReferenceCount() == 1) unused.push_back(kv.first);
    for (const std::string& name : unused) removeSpriteFrameByName(name);
}

}  // namespace kit
