/*
 * Resolves names to full paths, reads skeleton and atlas files on the first request and hands out
 * the shared read-only result afterwards. A skeleton request looks in the skeleton map first and,
 * on a miss, goes through loadAtlas, then the JSON reader, then the texture cache for the page. An
 * entry enters its map only after its checks have passed, so a failed load is not remembered and
 * the next request tries again.
 */
#include "skeleton/skeleton_data_cache.h"

#include "base/log.h"
#include "platform/file_utils.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"
#include "skeleton/skeleton_json.h"

#include <cmath>

namespace kit {

SkeletonDataCache* SkeletonDataCache::getInstance() {
    static SkeletonDataCache* instance = new SkeletonDataCache();  // kept until the process ends
    return instance;
}

// Frees the map nodes too, so an AtlasEntry pointer from loadAtlas must not be kept across this
// call.
void SkeletonDataCache::purge() {
    skeletons_.clear();
    atlases_.clear();
}

const SkeletonDataCache::AtlasEntry* SkeletonDataCache::loadAtlas(const std::string& atlasFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(atlasFile);
    if (full.empty()) {
        log("Skeleton: atlas %s not found", atlasFile.c_str());
        return nullptr;
    }
    // Keyed by the resolved path, so two names that lead to the same file share one entry.
    auto it = atlases_.find(full);
    if (it != atlases_.end()) return &it->second;

    auto atlas = std::make_shared<Atlas>();
    std::string error;
    if (!atlas->parse(files->getStringFromFile(full), &error)) {
        log("Skeleton: atlas %s rejected: %s", atlasFile.c_str(), error.c_str());
        return nullptr;
    }
    // The page lies beside the atlas; fall back to the search paths.
    std::string page;
    // For "hd/ui/a.atlas" the directory part is "hd/ui/", slash included; a path without a slash
    // gives the bare page name.
    const size_t slash = full.rfind('/');
    const std::string beside = (slash == std::string::npos ? std::string() : full.substr(0, slash + 1)) +
                               atlas->getPageName();
    page = files->isFileExist(beside) ? beside : files->fullPathForFilename(atlas->getPageName());
    Texture2D* texture = page.empty() ? nullptr : TextureCache::getInstance()->addImage(page, atlas->isPremultiplied());
    if (!texture) {
        log("Skeleton: atlas %s: page image %s cannot be loaded", atlasFile.c_str(),
            atlas->getPageName().c_str());
        return nullptr;
    }
    // Texture coordinates come from the size line, so a page of another size would be cut wrong.
    if (texture->getPixelsWide() != atlas->getPageWidth() || texture->getPixelsHigh() != atlas->getPageHeight()) {
        log("Skeleton: atlas %s rejected: page %s is %dx%d pixels, the atlas says %dx%d", atlasFile.c_str(),
            atlas->getPageName().c_str(), texture->getPixelsWide(), texture->getPixelsHigh(),
            atlas->getPageWidth(), atlas->getPageHeight());
        return nullptr;
    }
    if (atlas->getFilter() == AtlasFilter::Nearest) texture->setAliasTexParameters();
    else texture->setAntiAliasTexParameters();

    // Reached only with a parsed atlas and a page of matching size. Map nodes do not move, so the
    // returned pointer survives later insertions.
    AtlasEntry& e = atlases_[full];
    e.atlas = std::move(atlas);
    e.pagePath = page;
    return &e;
}

std::shared_ptr<const Atlas> SkeletonDataCache::getAtlas(const std::string& atlasFile) {
    const AtlasEntry* e = loadAtlas(atlasFile);
    return e ? e->atlas : nullptr;
}

std::shared_ptr<const SkeletonData> SkeletonDataCache::getSkeletonData(const std::string& skeletonFile,
                                                                       const std::string& atlasFile,
                                                                       float scale) {
    // A NaN must also be kept out because the scale is part of a map key, and NaN breaks the map's
    // ordering.
    if (!std::isfinite(scale) || scale <= 0.f) {
        log("Skeleton: %s: bad scale %f", skeletonFile.c_str(), double(scale));
        return nullptr;
    }
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(skeletonFile);
    if (full.empty()) {
        log("Skeleton: skeleton %s not found", skeletonFile.c_str());
        return nullptr;
    }
    // Empty when the atlas is not found; loadAtlas below then fails before anything is stored
    // under that key.
    const std::string atlasFull = files->fullPathForFilename(atlasFile);
    const Key key(full, atlasFull, scale);
    auto it = skeletons_.find(key);
    if (it != skeletons_.end()) return it->second;

    const AtlasEntry* atlas = loadAtlas(atlasFile);
    if (!atlas) return nullptr;
    std::string error;
    std::unique_ptr<SkeletonData> data = SkeletonJson::read(files->getStringFromFile(full), scale, atlas->atlas, &error);
    if (!data) {
        log("Skeleton: skeleton %s rejected: %s", skeletonFile.c_str(), error.c_str());
        return nullptr;
    }
    data->name = skeletonFile;
    // The entry keeps the page's path, not its texture, so the texture is asked for again here;
    // setTexture retains it for the data.
    data->setTexture(TextureCache::getInstance()->addImage(atlas->pagePath, atlas->atlas->isPremultiplied()));
    if (!data->getTexture()) {
        log("Skeleton: skeleton %s: page image %s cannot be loaded", skeletonFile.c_str(), atlas->pagePath.c_str());
        return nullptr;
    }
    std::shared_ptr<const SkeletonData> shared(std::move(data));
    skeletons_.emplace(key, shared);
    return shared;
}

}  // namespace kit
