#include "GameAssets.h"

#include "Utils/LocalizedString.h"

#include "nodes/bmfont.h"
#include "nodes/sprite_sheet.h"
#include "physics/shape_cache.h"
#include "platform/file_utils.h"
#include "platform/image.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton_json.h"

#include <memory>
#include <vector>

namespace GameAssets {

const char* const kWallShapes = "physics_wall.plist";
const char* const kVersionFont = "fnt_version.fnt";
const char* const kPlayerSkeleton = "game_player.json";
const char* const kPlayerAtlas = "game_player.atlas";
const char* const kEnemySkeleton = "game_enemy.json";
const char* const kEnemyAtlas = "game_enemy.atlas";
const char* const kBannerAtlas = "game_title.atlas";
const char* const kBannerStartSkeleton = "game_title_start.json";
const char* const kBannerClearSkeleton = "game_title_clear.json";
const char* const kBannerGameoverSkeleton = "game_title_gameover.json";

const SheetKeys kSheets[5] = {
    {"FILE_CMM_PARTS_1_PLIST", "FILE_CMM_PARTS_1_PNG"},
    {"FILE_GAME_PARTS_1_PLIST", "FILE_GAME_PARTS_1_PNG"},
    {"FILE_GAME_PARTS_2_PLIST", "FILE_GAME_PARTS_2_PNG"},
    {"FILE_GAME_PARTS_3_PLIST", "FILE_GAME_PARTS_3_PNG"},
    {"FILE_STD_PARTS_1_PLIST", "FILE_STD_PARTS_1_PNG"},
};

void useAssetFolders() { kit::FileUtils::getInstance()->setSearchResolutionsOrder({"hd"}); }

namespace {

struct Check {
    std::string* file;
    std::string* fault;

    bool fail(const std::string& name, const std::string& what) {
        const std::string full = kit::FileUtils::getInstance()->resolveForRead(name);
        *file = full.empty() ? name : full;
        *fault = what;
        return false;
    }

    // The whole file, or a fault ("not found", "a FIFO, not a regular file", ...).
    bool read(const std::string& name, size_t limit, std::string* text) {
        std::string reason;
        if (kit::FileUtils::getInstance()->readFile(name, limit, text, &reason)) return true;
        return fail(name, reason);
    }

    bool picture(const std::string& name) {
        std::string bytes;
        if (!read(name, kit::FileUtils::kMaxImageBytes, &bytes)) return false;
        kit::Image image;
        if (!image.initWithData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            return fail(name, "the picture cannot be decoded whole (cut or damaged)");
        return true;
    }

    bool languageFile() {
        const std::string name = LocalizedStringFileName();
        std::string text;
        if (!read(name, kit::FileUtils::kMaxTextBytes, &text)) return false;
        std::set<std::string> required = LocalizedStringReferenceKeys();
        for (const SheetKeys& sheet : kSheets) required.insert({sheet.plistKey, sheet.textureKey});
        const std::vector<std::string> faults = LocalizedStringCheck(text, name, required);
        if (faults.empty()) return true;
        std::string all;
        for (const std::string& f : faults) all += (all.empty() ? "" : "; ") + f;
        return fail(name, all);
    }

    bool sheets() {
        for (const SheetKeys& keys : kSheets) {
            const char* plist = LocalizedString(keys.plistKey, nullptr);
            const char* texture = LocalizedString(keys.textureKey, nullptr);
            std::string text, error;
            if (!read(plist, kit::FileUtils::kMaxTextBytes, &text)) return false;
            kit::SpriteSheet sheet;
            if (!kit::parseSpriteSheet(text.data(), text.size(), &sheet, &error)) return fail(plist, error);
            if (sheet.frames.empty()) return fail(plist, "the sheet holds no frame");
            if (!picture(texture)) return false;
        }
        return true;
    }

    bool wallShapes() {
        std::string text;
        if (!read(kWallShapes, kit::FileUtils::kMaxTextBytes, &text)) return false;
        kit::ShapeCache* shapes = kit::ShapeCache::getInstance();
        if (!shapes->addShapesWithFile(kWallShapes)) return fail(kWallShapes, "the outlines cannot be read");
        if (shapes->shapeNames().empty()) return fail(kWallShapes, "the file holds no outline");
        return true;
    }

    bool skeleton(const char* json, const char* atlasFile) {
        std::string text, error;
        if (!read(atlasFile, kit::FileUtils::kMaxTextBytes, &text)) return false;
        auto atlas = std::make_shared<kit::Atlas>();
        if (!atlas->parse(text, &error)) return fail(atlasFile, error);
        // The page is looked for beside the atlas first, as the skeleton cache does.
        const std::string atlasPath = kit::FileUtils::getInstance()->fullPathForFilename(atlasFile);
        const std::string folder = atlasPath.substr(0, atlasPath.find_last_of('/') + 1);
        const std::string besides = folder + atlas->getPageName();
        if (!picture(kit::FileUtils::getInstance()->isFileExist(besides) ? besides : atlas->getPageName())) return false;
        if (!read(json, kit::FileUtils::kMaxTextBytes, &text)) return false;
        if (!kit::SkeletonJson::read(text, 1.f, atlas, &error)) return fail(json, error);
        return true;
    }

    bool font() {
        std::string text, error;
        if (!read(kVersionFont, kit::FileUtils::kMaxTextBytes, &text)) return false;
        kit::BMFont parsed;
        if (!kit::parseBMFont(text.data(), text.size(), &parsed, &error)) return fail(kVersionFont, error);
        return true;
    }
};

}  // namespace

bool findBrokenEssentialAsset(std::string* file, std::string* fault) {
    Check c{file, fault};
    // The language file first: it names the sheets.
    const bool sound = c.languageFile() && c.sheets() && c.wallShapes() && c.skeleton(kPlayerSkeleton, kPlayerAtlas) &&
                       c.skeleton(kEnemySkeleton, kEnemyAtlas) && c.skeleton(kBannerStartSkeleton, kBannerAtlas) &&
                       c.skeleton(kBannerClearSkeleton, kBannerAtlas) &&
                       c.skeleton(kBannerGameoverSkeleton, kBannerAtlas) && c.font();
    return !sound;
}

}  // namespace GameAssets
