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
#include "platform/png_check.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"
#include "skeleton/skeleton_animation.h"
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

// The title shows the buttons and icons (cmm) and its name and notice (game 1); the walls (game 2),
// the sky (game 3) and the field's pieces and digits (std) are first needed after it.
const SheetKeys kSheets[5] = {
    {"FILE_CMM_PARTS_1_PLIST", "FILE_CMM_PARTS_1_PNG", true},
    {"FILE_GAME_PARTS_1_PLIST", "FILE_GAME_PARTS_1_PNG", true},
    {"FILE_GAME_PARTS_2_PLIST", "FILE_GAME_PARTS_2_PNG", false},
    {"FILE_GAME_PARTS_3_PLIST", "FILE_GAME_PARTS_3_PNG", false},
    {"FILE_STD_PARTS_1_PLIST", "FILE_STD_PARTS_1_PNG", false},
};

void useAssetFolders() { kit::FileUtils::getInstance()->setSearchResolutionsOrder({"hd"}); }

namespace {

const char* const kSkeletonAtlases[] = {kPlayerAtlas, kEnemyAtlas, kBannerAtlas};

// The page of an atlas as the skeleton cache looks for it: beside the atlas first.
std::string pageOf(const char* atlasFile, const kit::Atlas& atlas) {
    const std::string atlasPath = kit::FileUtils::getInstance()->fullPathForFilename(atlasFile);
    const std::string folder = atlasPath.substr(0, atlasPath.find_last_of('/') + 1);
    const std::string besides = folder + atlas.getPageName();
    return kit::FileUtils::getInstance()->isFileExist(besides) ? besides : atlas.getPageName();
}

}  // namespace

std::vector<kit::TextureCache::ImageFile> skeletonPages() {
    std::vector<kit::TextureCache::ImageFile> pages;
    for (const char* atlasFile : kSkeletonAtlases) {
        std::string text, reason, error;
        kit::Atlas atlas;
        if (!kit::FileUtils::getInstance()->readFile(atlasFile, kit::FileUtils::kMaxTextBytes, &text, &reason)) continue;
        if (!atlas.parse(text, &error)) continue;
        pages.push_back({pageOf(atlasFile, atlas), atlas.isPremultiplied()});
    }
    return pages;
}

namespace {

// The pictures the last check decoded whole, kept for the game's own load of them.
std::mutex g_checkedMutex;
std::vector<kit::Texture2D::FilePicture> g_checked;

struct Check {
    std::string* file;
    std::string* fault;
    bool decodeTitlePictures = true;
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

    // A picture the game decodes later: read whole and its structure checked now (a picture that
    // is not a PNG is decoded whole, as there is no cheaper check of it).
    bool wholePicture(const std::string& name, bool premultipliedFile) {
        const std::string full = kit::FileUtils::getInstance()->fullPathForFilename(name);
        if (!full.empty() && decoded.count(full)) return picture(name, premultipliedFile);
        std::string bytes;
        if (!read(name, kit::FileUtils::kMaxImageBytes, &bytes)) return false;
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        if (!kit::isPngData(data, bytes.size())) {
            launch(full, std::move(bytes), premultipliedFile);
            return picture(name, premultipliedFile);
        }
        // Too large a picture is refused from its header, as a decode would refuse it.
        const kit::Texture2D::FilePicture header =
            kit::Texture2D::readPicture(full, data, bytes.size(), premultipliedFile, false);
        if (!header.refusal.empty()) return fail(name, header.refusal);
        std::string what;
        if (!kit::checkPngWhole(data, bytes.size(), &what)) return fail(name, "the picture cannot be decoded whole: " + what);
        if (header.width <= 0) return fail(name, "the picture's size cannot be read");
        return true;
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
            if (!parsed[i].sheet.frames.empty() && kSheets[i].title && decodeTitlePictures)
                startPicture(LocalizedString(kSheets[i].textureKey, nullptr), parsed[i].sheet.premultipliedAlpha);
        }
        for (size_t i = 0; i < kCount; ++i) {
            const char* plist = LocalizedString(kSheets[i].plistKey, nullptr);
            std::string text;
            if (!parsed[i].read && !read(plist, kit::FileUtils::kMaxTextBytes, &text)) return false;
            if (!parsed[i].error.empty()) return fail(plist, parsed[i].error);
            if (parsed[i].sheet.frames.empty()) return fail(plist, "the sheet holds no frame");
            const char* texture = LocalizedString(kSheets[i].textureKey, nullptr);
            const bool premultiplied = parsed[i].sheet.premultipliedAlpha;
            if (!(kSheets[i].title && decodeTitlePictures ? picture(texture, premultiplied)
                                                          : wholePicture(texture, premultiplied)))
                return false;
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
        // The page is looked for beside the atlas first, as the skeleton cache does; it is first
        // drawn in a run, so it is decoded then.
        if (!wholePicture(pageOf(atlasFile, *atlas), atlas->isPremultiplied())) return false;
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
        return decodeTitlePictures ? picture(page, false) : wholePicture(page, false);  // the title shows it
    }
};

}  // namespace

bool findBrokenEssentialAsset(std::string* file, std::string* fault, bool decodeTitlePictures) {
    Check c{file, fault, decodeTitlePictures, {}};
    // The language file first: it names the sheets.
    const bool sound = c.languageFile() && c.sheets() && c.wallShapes() && c.skeleton(kPlayerSkeleton, kPlayerAtlas) &&
                       c.skeleton(kEnemySkeleton, kEnemyAtlas) && c.skeleton(kBannerStartSkeleton, kBannerAtlas) &&
                       c.skeleton(kBannerClearSkeleton, kBannerAtlas) &&
                       c.skeleton(kBannerGameoverSkeleton, kBannerAtlas) && c.font();
    if (sound) c.keepPictures();
    return !sound;
}

void readSkeletonAhead(const char* skeletonFile, const char* atlasFile) {
    // The node itself is not needed: the frame's pool lets it go, the cache keeps the data.
    kit::SkeletonAnimation::create(skeletonFile, atlasFile, 1.f);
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
