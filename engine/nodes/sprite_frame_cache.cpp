/*
 * Loads sprite sheets and keeps their frames by name, with one reference held per entry. Adding
 * sheets takes three passes: readSheet parses each new one and picks its texture name, the texture
 * cache loads the pictures in one call, and addFrames then creates the frames in the order the
 * sheets were given. sheets_ maps a sheet's resolved path to its frame names, which serves both to
 * skip a sheet already added and to know what to remove with it.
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

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return addSheet(plist, nullptr); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return addSheet(plist, &textureFile);
}

// A sheet read and checked, waiting for its texture.
struct SpriteFrameCache::PendingSheet {
    std::string plist;  // as given
    std::string full;   // resolved
    std::string textureName;
    SpriteSheet sheet;
};

// Writes only to out, so a sheet that fails here leaves frames_ and sheets_ as they were.
bool SpriteFrameCache::readSheet(const std::string& plist, const std::string* textureFile, PendingSheet* out) {
    FileUtils* files = FileUtils::getInstance();
    out->plist = plist;
    out->full = files->fullPathForFilename(plist);
    if (out->full.empty()) {
        log("SpriteFrameCache: sheet %s not found", plist.c_str());
        return false;
    }
    const std::string text = files->getStringFromFile(out->full);
    std::string error;
    if (!parseSpriteSheet(text.data(), text.size(), &out->sheet, &error)) {
        log("SpriteFrameCache: sheet %s unreadable: %s", plist.c_str(), error.c_str());
        return false;
    }
    // The texture name comes from the caller first, then from the metadata, and last from the
    // sheet's own name.
    if (textureFile && !textureFile->empty()) {
        out->textureName = *textureFile;
    } else if (!out->sheet.textureFileName.empty()) {
        // The metadata names the picture beside the sheet.
        const size_t slash = plist.find_last_of('/');
        // A sheet "ui/menu.plist" that names "atlas.png" gives "ui/atlas.png"; a sheet name
        // without a slash gives plain "atlas.png".
        out->textureName = slash == std::string::npos ? out->sheet.textureFileName
                                                      : plist.substr(0, slash + 1) + out->sheet.textureFileName;
    } else {
        // With nothing named, "ui/menu.plist" gives "ui/menu.png".
        const size_t dot = plist.find_last_of('.');
        out->textureName = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
    }
    return true;
}

void SpriteFrameCache::addFrames(const PendingSheet& pending, Texture2D* texture) {
    const char* plist = pending.plist.c_str();
    for (const std::string& line : pending.sheet.skipped) log("SpriteFrameCache: %s: frame %s", plist, line.c_str());
    // The entry is made even if no frame passes the check below, so such a sheet still counts as
    // added. The reference stays valid in the loop because addSpriteFrame does not touch sheets_.
    std::vector<std::string>& names = sheets_[pending.full];
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    // Only the far edges need a test, as the parser has already refused negative origins and
    // sizes. The real texture is checked here because the metadata may give no size, or the caller
    // may have chosen another picture.
    auto outside = [tw, th](const Rect& r) { return r.getMaxX() > tw || r.getMaxY() > th; };
    std::vector<SpriteFramePiece> pieces;
    for (const SpriteSheetFrame& f : pending.sheet.frames) {
        // One piece outside the texture drops the whole frame, and its name is not listed for the
        // sheet.
        bool fits = !outside(f.rect);
        for (const SpriteSheetPiece& p : f.pieces) fits = fits && !outside(p.rect);
        if (!fits) {
            log("SpriteFrameCache: %s: frame %s lies outside its %gx%g texture", plist, f.name.c_str(), tw, th);
            continue;
        }
        SpriteFrame* frame = nullptr;
        if (f.pieces.empty()) {
            frame = SpriteFrame::create(texture, f.rect, f.offset, f.sourceSize);
        } else {
            // One buffer serves all frames of the sheet, since createWithPieces copies what it
            // keeps.
            pieces.clear();
            for (const SpriteSheetPiece& p : f.pieces) pieces.push_back({p.rect, p.offset});
            frame = SpriteFrame::createWithPieces(texture, pieces, f.sourceSize);
        }
        addSpriteFrame(frame, f.name);
        names.push_back(f.name);
    }
}

bool SpriteFrameCache::addSheet(const std::string& plist, const std::string* textureFile) {
    return addSpriteFramesWithFiles({{plist, textureFile ? *textureFile : std::string()}}).front();
}

std::vector<bool> SpriteFrameCache::addSpriteFramesWithFiles(const std::vector<SheetFiles>& sheets, bool decodeLater) {
    // A result stays false until its sheet is found or added; one failed sheet does not stop the
    // others.
    std::vector<bool> ok(sheets.size(), false);
    std::vector<PendingSheet> pending(sheets.size());
    std::vector<bool> toLoad(sheets.size(), false);
    std::vector<TextureCache::ImageFile> textures;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string full = FileUtils::getInstance()->fullPathForFilename(sheets[i].plist);
        if (!full.empty() && sheets_.count(full)) {
            ok[i] = true;  // a sheet already added is not read again
            continue;
        }
        if (!readSheet(sheets[i].plist, &sheets[i].textureFile, &pending[i])) continue;
        toLoad[i] = true;
        textures.push_back({pending[i].textureName, pending[i].sheet.premultipliedAlpha});
    }
    TextureCache* cache = TextureCache::getInstance();
    const std::vector<Texture2D*> loaded = decodeLater ? cache->addImagesDecodedLater(textures) : cache->addImages(textures);
    // loaded has entries only for the sheets marked in toLoad, so it needs its own index. If the
    // second of three sheets was already added, the third takes loaded[1].
    size_t next = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (!toLoad[i]) continue;
        Texture2D* texture = loaded[next++];
        if (!texture) {
            log("SpriteFrameCache: texture %s of sheet %s not found", pending[i].textureName.c_str(),
                sheets[i].plist.c_str());
            continue;
        }
        // The same sheet twice in one call is added once, like a second call that finds it.
        if (!sheets_.count(pending[i].full)) addFrames(pending[i], texture);
        ok[i] = true;
    }
    return ok;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old entry is released, so adding the same frame again under its name
    // cannot destroy it in between.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_.emplace(name, frame);
    }
    // If the name goes missing again later, that is logged anew.
    reportedMissing_.erase(name);
}

// The caller gets no reference of its own and must retain the frame to keep it past its removal
// from the cache.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    if (reportedMissing_.insert(name).second) log("SpriteFrameCache: frame '%s' not found", name.c_str());
    return nullptr;
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    SpriteFrame* f = it->second;
    // The entry goes before the release, so the map never holds a pointer to a destroyed frame.
    // name is still read below, so it must not refer to the erased key itself.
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
    // The names are moved out and the sheet erased first, because removeSpriteFrameByName edits
    // sheets_ while this loop runs. If a later sheet replaced one of these frames, its frame is
    // removed too, and that sheet then counts as not loaded.
    const std::vector<std::string> names = std::move(it->second);
    sheets_.erase(it);
    for (const std::string& n : names) removeSpriteFrameByName(n);
}

void SpriteFrameCache::removeSpriteFrames() {
    // The members are emptied before any release, so code run by a frame's destruction would find
    // a consistent, empty cache.
    std::unordered_map<std::string, SpriteFrame*> old;
    old.swap(frames_);
    sheets_.clear();
    reportedMissing_.clear();
    for (auto& kv : old) kv.second->release();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A count of 1 means that only the cache holds the frame. The names are copied first because
    // removal changes frames_ and would upset the iteration. Removing a frame also forgets its
    // sheet, so adding the sheet again reads it anew.
    std::vector<std::string> unused;
    for (const auto& kv : frames_)
        if (kv.second->getReferenceCount() == 1) unused.push_back(kv.first);
    for (const std::string& name : unused) removeSpriteFrameByName(name);
}

}  // namespace kit
