#pragma once
// Sprite frames by name, loaded from sprite sheets (see sprite_sheet.h). A later sheet's frame
// replaces an earlier one of the same name. Sizes are known without GL.

#include "base/vector.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kit {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    /// Adds the frames of a sheet (a name resolved through FileUtils, "hd/" first) on the texture
    /// its metadata names (beside the sheet). False (and a log line) when the sheet or its texture
    /// cannot be read. A sheet already added is not read again.
    bool addSpriteFramesWithFile(const std::string& plist);
    /// As above, on the given texture file.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);

    struct SheetFiles {
        std::string plist;
        std::string textureFile;  ///< "" for the texture the sheet's metadata names
    };
    /// Adds several sheets, with the same result as adding them one after another in this order
    /// (a later sheet's frame replaces an earlier one), but with their pictures decoded side by
    /// side (TextureCache::addImages). One result per sheet, as addSpriteFramesWithFile gives it.
    /// With decodeLater, the sheets' frames are added at once but their pictures are decoded on
    /// worker threads and uploaded between frames (TextureCache::addImagesDecodedLater).
    std::vector<bool> addSpriteFramesWithFiles(const std::vector<SheetFiles>& sheets, bool decodeLater = false);
    /// Adds (or replaces) one frame.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// The frame of name, or null (logged once per name).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    /// Whether a frame of name exists (no log).
    bool hasSpriteFrame(const std::string& name) const;
    /// The number of frames.
    size_t getSpriteFrameCount() const { return frames_.size(); }

    void removeSpriteFrameByName(const std::string& name);
    /// Removes the frames a sheet added (and forgets the sheet).
    void removeSpriteFramesFromFile(const std::string& plist);
    /// Removes every frame and sheet.
    void removeSpriteFrames();
    /// Removes the frames nothing else holds.
    void removeUnusedSpriteFrames();
    /// Same as removeSpriteFrames (tests).
    void purge() { removeSpriteFrames(); }

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

private:
    SpriteFrameCache() = default;
    bool addSheet(const std::string& plist, const std::string* textureFile);
    struct PendingSheet;
    bool readSheet(const std::string& plist, const std::string* textureFile, PendingSheet* out);
    void addFrames(const PendingSheet& sheet, Texture2D* texture);

    // Retained. Hashed: the score's digits look their frames up as they count.
    std::unordered_map<std::string, SpriteFrame*> frames_;
    std::map<std::string, std::vector<std::string>> sheets_;          // full path -> frame names
    mutable std::set<std::string> reportedMissing_;
};

}  // namespace kit
