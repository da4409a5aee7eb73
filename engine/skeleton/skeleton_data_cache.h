#pragma once
// Skeleton data read once per (skeleton file, atlas file, scale) and shared by every node that
// shows it; atlases are shared by file, so the three banners of one atlas hold one page texture.
// Files are resolved through FileUtils ("hd/" first); the page image is looked for beside the
// atlas file first, then through the search paths. A broken file is logged and not cached, so a
// fixed file is read on the next request.

#include "skeleton/atlas.h"
#include "skeleton/skeleton_data.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace kit {

class SkeletonDataCache {
public:
    /// The one cache of the process.
    static SkeletonDataCache* getInstance();

    /// The data of a skeleton file cut from an atlas file, positions times scale (points per
    /// file pixel), with its page texture; null (and a log line) when a file is missing or broken.
    std::shared_ptr<const SkeletonData> getSkeletonData(const std::string& skeletonFile,
                                                        const std::string& atlasFile, float scale);
    /// The parsed atlas of a file; null (and a log line) when it is missing or broken.
    std::shared_ptr<const Atlas> getAtlas(const std::string& atlasFile);

    /// Forgets every cached skeleton and atlas (nodes keep the data they hold).
    void purge();
    /// The number of cached skeleton data.
    size_t getSkeletonDataCount() const { return skeletons_.size(); }
    /// The number of cached atlases.
    size_t getAtlasCount() const { return atlases_.size(); }

    SkeletonDataCache(const SkeletonDataCache&) = delete;
    SkeletonDataCache& operator=(const SkeletonDataCache&) = delete;

private:
    SkeletonDataCache() = default;
    struct AtlasEntry {
        std::shared_ptr<const Atlas> atlas;
        std::string pagePath;  // the page image's full path
    };
    const AtlasEntry* loadAtlas(const std::string& atlasFile);

    using Key = std::tuple<std::string, std::string, float>;
    std::map<Key, std::shared_ptr<const SkeletonData>> skeletons_;
    std::map<std::string, AtlasEntry> atlases_;
};

}  // namespace kit
