#include "GameAssets.h"

#include "Utils/LocalizedString.h"

#include "base/autorelease_pool.h"
#include "base/background.h"

#include "nodes/bmfont.h"
#include "nodes/sprite_sheet.h"
#include "physics/shape_cache.h"
#include "platform/file_utils.h"
#include "platform/image.h"
#include "platform/plist.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton_json.h"

#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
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

// The pictures the last check decoded whole, kept for the game's own load of them.
std::mutex g_checkedMutex;
std::vector<kit::Texture2D::FilePicture> g_checked;

struct Check {
    std::string* file;
    std::string* fault;
    // Each picture is decoded once, by full path; the sheets' side by side.
    struct Decoded {
        std::future<kit::Texture2D::FilePicture> pending;
        kit::Texture2D::FilePicture picture;
        bool ready = false;
    };
    std::map<std::string, Decoded> decoded;

    bool fail(const std::string& name, const std::string& what) {
        const std::string full = kit::FileUtils::getInstance()->resolveForRead(name);
        // Nothing there at all: the file as the assets folder should hold it.
        const bool bare = full.empty() && !kit::FileUtils::isAbsolutePath(name);
        *file = !full.empty() ? full : bare ? kit::FileUtils::getInstance()->getResourceRoot() + name : name;
        *fault = what;
        return false;
    }

    // The whole file, or a fault ("not found", "a FIFO, not a regular file", ...).
    bool read(const std::string& name, size_t limit, std::string* text) {
        std::string reason;
        if (kit::FileUtils::getInstance()->readFile(name, limit, text, &reason)) return true;
        return fail(name, reason);
    }

    // Starts decoding a picture the way the texture cache would (unless it is started already);
    // a file that cannot be read is left to picture() to report.
    void startPicture(const std::string& name, bool premultipliedFile) {
        const std::string full = kit::FileUtils::getInstance()->fullPathForFilename(name);
        if (full.empty() || decoded.count(full)) return;
        std::string bytes, reason;
        if (!kit::FileUtils::getInstance()->readFile(name, kit::FileUtils::kMaxImageBytes, &bytes, &reason)) return;
        launch(full, std::move(bytes), premultipliedFile);
    }

    void launch(const std::string& full, std::string bytes, bool premultipliedFile) {
        auto decode = [full, premultipliedFile](const std::string& data) {
            return kit::Texture2D::readPicture(full, reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                                               premultipliedFile, true);
        };
        Decoded& d = decoded[full];
        try {
            d.pending = std::async(kit::kBackgroundLaunch, decode, std::move(bytes));
        } catch (const std::system_error&) {
            // No thread to be had: decoded here, now.
            d.picture = decode(std::move(bytes));
            d.ready = true;
        }
    }

    bool picture(const std::string& name, bool premultipliedFile) {
        const std::string full = kit::FileUtils::getInstance()->fullPathForFilename(name);
        auto it = full.empty() ? decoded.end() : decoded.find(full);
        if (it == decoded.end()) {
            std::string bytes;
            if (!read(name, kit::FileUtils::kMaxImageBytes, &bytes)) return false;
            launch(full, std::move(bytes), premultipliedFile);
            it = decoded.find(full);
        }
        Decoded& d = it->second;
        if (!d.ready) {
            d.picture = d.pending.get();
            d.ready = true;
        }
        // Too large a picture is refused from its header, never decoded.
        if (!d.picture.refusal.empty()) return fail(name, d.picture.refusal);
        if (d.picture.width <= 0 || d.picture.decodeFailed || d.picture.pixels.getData() == nullptr)
            return fail(name, "the picture cannot be decoded whole (cut or damaged)");
        return true;
    }

    // Hands the whole pictures over for the game's load (they were decoded anyway).
    void keepPictures() {
        std::vector<kit::Texture2D::FilePicture> pictures;
        for (auto& [path, d] : decoded) {
            if (!d.ready) continue;
            if (d.picture.width > 0 && !d.picture.decodeFailed && d.picture.pixels.getData())
                pictures.push_back(std::move(d.picture));
        }
        decoded.clear();
        std::lock_guard<std::mutex> lock(g_checkedMutex);
        g_checked = std::move(pictures);
    }

    ~Check() {
        // A check that stopped at a fault waits for the decodes it started.
        for (auto& [path, d] : decoded)
            if (d.pending.valid()) d.pending.wait();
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
        // The descriptions first, so the pictures of the sound ones decode side by side; the
        // faults are still told in the sheets' order.
        struct Sheet {
            bool read = false;
            std::string error;
            kit::SpriteSheet sheet;
        };
        constexpr size_t kCount = std::size(kSheets);
        Sheet parsed[kCount];
        for (size_t i = 0; i < kCount; ++i) {
            const char* plist = LocalizedString(kSheets[i].plistKey, nullptr);
            std::string text, reason;
            parsed[i].read = kit::FileUtils::getInstance()->readFile(plist, kit::FileUtils::kMaxTextBytes, &text, &reason);
            if (!parsed[i].read) continue;
            if (!kit::parseSpriteSheet(text.data(), text.size(), &parsed[i].sheet, &parsed[i].error)) continue;
            if (!parsed[i].sheet.frames.empty())
                startPicture(LocalizedString(kSheets[i].textureKey, nullptr), parsed[i].sheet.premultipliedAlpha);
        }
        for (size_t i = 0; i < kCount; ++i) {
            const char* plist = LocalizedString(kSheets[i].plistKey, nullptr);
            std::string text;
            if (!parsed[i].read && !read(plist, kit::FileUtils::kMaxTextBytes, &text)) return false;
            if (!parsed[i].error.empty()) return fail(plist, parsed[i].error);
            if (parsed[i].sheet.frames.empty()) return fail(plist, "the sheet holds no frame");
            if (!picture(LocalizedString(kSheets[i].textureKey, nullptr), parsed[i].sheet.premultipliedAlpha)) return false;
        }
        return true;
    }

    bool wallShapes() {
        std::string text;
        if (!read(kWallShapes, kit::FileUtils::kMaxTextBytes, &text)) return false;
        // Judged here first, so a cut or damaged file is told once, by the host, with its fault
        // (the loader would log a line of its own beside it).
        std::string error;
        kit::AutoreleasePool pool;
        if (!kit::plist::parseDictionary(text.data(), text.size(), &error)) return fail(kWallShapes, error);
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
        if (!picture(kit::FileUtils::getInstance()->isFileExist(besides) ? besides : atlas->getPageName(),
                     atlas->isPremultiplied()))
            return false;
        if (!read(json, kit::FileUtils::kMaxTextBytes, &text)) return false;
        if (!kit::SkeletonJson::read(text, 1.f, atlas, &error)) return fail(json, error);
        return true;
    }

    bool font() {
        std::string text, error;
        if (!read(kVersionFont, kit::FileUtils::kMaxTextBytes, &text)) return false;
        kit::BMFont parsed;
        if (!kit::parseBMFont(text.data(), text.size(), &parsed, &error)) return fail(kVersionFont, error);
        // Its page picture, beside the font as the label looks for it.
        const std::string fontPath = kit::FileUtils::getInstance()->fullPathForFilename(kVersionFont);
        const std::string page = fontPath.substr(0, fontPath.find_last_of('/') + 1) + parsed.pageFile;
        return picture(page, false);
    }
};

}  // namespace

bool findBrokenEssentialAsset(std::string* file, std::string* fault) {
    Check c{file, fault, {}};
    // The language file first: it names the sheets.
    const bool sound = c.languageFile() && c.sheets() && c.wallShapes() && c.skeleton(kPlayerSkeleton, kPlayerAtlas) &&
                       c.skeleton(kEnemySkeleton, kEnemyAtlas) && c.skeleton(kBannerStartSkeleton, kBannerAtlas) &&
                       c.skeleton(kBannerClearSkeleton, kBannerAtlas) &&
                       c.skeleton(kBannerGameoverSkeleton, kBannerAtlas) && c.font();
    if (sound) c.keepPictures();
    return !sound;
}

void handOverCheckedPictures() {
    std::vector<kit::Texture2D::FilePicture> pictures;
    {
        std::lock_guard<std::mutex> lock(g_checkedMutex);
        pictures.swap(g_checked);
    }
    for (kit::Texture2D::FilePicture& picture : pictures) kit::TextureCache::getInstance()->addPrepared(std::move(picture));
}

}  // namespace GameAssets
