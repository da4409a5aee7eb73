#pragma once
// The files the game cannot be played without, by name, and the check that reads each of them
// whole through the reader that uses it. A host refuses to start on a broken one rather than
// play a shaft without walls or a hero nobody can see.

#include "render/texture_cache.h"

#include <string>
#include <vector>

namespace GameAssets {

/// The outlines of the wall segments.
extern const char* const kWallShapes;
/// The version label's font.
extern const char* const kVersionFont;
/// The skeletons and their atlases: the hero, the bat, the three banners (one atlas).
extern const char* const kPlayerSkeleton;
extern const char* const kPlayerAtlas;
extern const char* const kEnemySkeleton;
extern const char* const kEnemyAtlas;
extern const char* const kBannerAtlas;
extern const char* const kBannerStartSkeleton;
extern const char* const kBannerClearSkeleton;
extern const char* const kBannerGameoverSkeleton;

/// The five sprite sheets, by the text keys of their description and texture files, in load order.
struct SheetKeys {
    const char* plistKey;
    const char* textureKey;
    /// The title shows its pictures: decoded and uploaded before the first frame. The others are
    /// decoded while the title shows.
    bool title;
};
extern const SheetKeys kSheets[5];

/// Points the file lookups at the game's folders: the 2x pictures ("hd") first.
void useAssetFolders();

/// The page pictures of the skeletons' atlases, found as the skeleton cache finds them (beside the
/// atlas first), for decoding ahead of the first run; an atlas that cannot be read is left out.
std::vector<kit::TextureCache::ImageFile> skeletonPages();

/// The first essential asset that is missing or broken, in *file, and what is wrong, in *fault;
/// false when every one is sound. Checks the language file of the current language (whole lines,
/// every key of the reference language), the sheets (descriptions and whole pictures), the wall
/// outlines, the skeletons with their atlases and page pictures, and the version font. Call it
/// after useAssetFolders; it leaves the shape and skeleton caches filled as the game fills them.
/// Every picture is read whole and its structure checked (a PNG's chunks and their CRCs), so a
/// cut or damaged one is refused without decoding it; the pictures of the title's sheets are
/// also decoded whole (side by side) when decodeTitlePictures is set, and kept when every asset
/// is sound, for handOverCheckedPictures. The other pictures are decoded by the game later,
/// while the title shows. Any thread.
bool findBrokenEssentialAsset(std::string* file, std::string* fault, bool decodeTitlePictures = true);

/// Gives the pictures the last sound check decoded to the texture cache, so the game's own load
/// does not read and decode them again. GL thread, before the sheets are loaded.
void handOverCheckedPictures();

/// Reads a skeleton and its atlas into the skeleton cache as a node of it would (the same key),
/// so that the first one shown mid-run (an enemy, a banner) does not read and parse its files
/// then. A missing or broken file is logged as the node's load logs it. GL thread.
void readSkeletonAhead(const char* skeletonFile, const char* atlasFile);

}  // namespace GameAssets
