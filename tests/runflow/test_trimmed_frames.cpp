// The game's trimmed sheet frames (the big sky pictures) and frames stored in pieces (the walls
// around their shaft, the stars) against their whole pictures: the stored part, or every piece,
// put back on a clear picture of the source size where the offset says. Drawn the way the
// sky draws them (faded, tinted, at fractions of a pixel as the landscape sinks), at the phone's
// pixel scale and at half of it, both must give the same pixels: a trimmed frame drawn away from
// where its offset puts it, or cut so that its edge filters differently, shows here. (That the
// offsets themselves are right is checked against the generator's pictures in tests/assets.)
#include "runflow_scene_fixture.h"

#include "nodes/layer_color.h"
#include "nodes/scene.h"
#include "nodes/sprite.h"
#include "nodes/sprite_frame.h"
#include "nodes/sprite_sheet.h"
#include "platform/image.h"
#include "render/renderer.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"
#include "views/offscreen_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace runflow_test {
namespace {

struct Trimmed {
    std::string name;
    kit::SpriteSheetFrame frame;
    std::string texturePath;
    bool premultiplied = false;  // the sheet stores its colours multiplied by alpha
};

/// Every frame stored trimmed or in pieces in the five sheets of English.
std::vector<Trimmed> trimmedFrames() {
    std::vector<Trimmed> out;
    kit::FileUtils* files = kit::FileUtils::getInstance();
    for (const char* plist :
         {"game_parts_1_en.plist", "cmm_parts_1_en.plist", "game_parts_2.plist", "game_parts_3.plist", "std_parts_1.plist"}) {
        const std::string path = files->fullPathForFilename(plist);
        const std::string text = files->getStringFromFile(path);
        kit::SpriteSheet sheet;
        std::string error;
        EXPECT_TRUE(kit::parseSpriteSheet(text.data(), text.size(), &sheet, &error)) << plist << ": " << error;
        const std::string texture = path.substr(0, path.find_last_of('/') + 1) + sheet.textureFileName;
        for (const kit::SpriteSheetFrame& f : sheet.frames)
            if (!f.pieces.empty() || f.rect.size.width != f.sourceSize.width || f.rect.size.height != f.sourceSize.height)
                out.push_back({f.name, f, texture, sheet.premultipliedAlpha});
    }
    return out;
}

/// The whole picture of a trimmed or pieced frame, premultiplied as textures from files are.
kit::Texture2D* wholePicture(const Trimmed& t) {
    static std::map<std::string, kit::Image> sheets;
    kit::Image& sheet = sheets[t.texturePath];
    if (sheet.isEmpty() && !sheet.initWithFile(t.texturePath)) return nullptr;
    const int sw = int(t.frame.sourceSize.width), sh = int(t.frame.sourceSize.height);
    std::vector<kit::SpriteSheetPiece> parts = t.frame.pieces;
    if (parts.empty()) parts.push_back({t.frame.rect, t.frame.offset});
    std::vector<uint8_t> px(size_t(sw) * size_t(sh) * 4, 0);
    for (const kit::SpriteSheetPiece& part : parts) {
        const int w = int(part.rect.size.width), h = int(part.rect.size.height);
        // Offsets of pieces may be half pixels (an odd margin): the sum is whole.
        const int left = int(std::lround((sw - w) * 0.5 + part.offset.x));
        const int top = int(std::lround((sh - h) * 0.5 - part.offset.y));
        const int x0 = int(part.rect.origin.x), y0 = int(part.rect.origin.y);
        EXPECT_TRUE(left >= 0 && top >= 0 && left + w <= sw && top + h <= sh) << t.name << " lies outside its picture";
        EXPECT_TRUE(x0 + w <= sheet.getWidth() && y0 + h <= sheet.getHeight()) << t.name << " lies outside its sheet";
        if (left < 0 || top < 0 || left + w > sw || top + h > sh || x0 + w > sheet.getWidth() || y0 + h > sheet.getHeight())
            return nullptr;
        for (int y = 0; y < h; ++y) {
            const uint8_t* from = sheet.getData() + (size_t(y0 + y) * size_t(sheet.getWidth()) + size_t(x0)) * 4;
            std::copy(from, from + size_t(w) * 4, &px[(size_t(top + y) * size_t(sw) + size_t(left)) * 4]);
        }
    }
    kit::Image whole;
    if (!whole.initWithRawRGBA(sw, sh, px.data())) return nullptr;
    if (!t.premultiplied) whole.premultiplyAlpha();
    return kit::Texture2D::createWithPixels(whole.getData(), sw, sh, true);
}

// Size of the offscreen view in pixels. With the design width fixed at 320 points, 640 gives two
// pixels per point and 320 gives one.
struct View {
    int wide, high;
};

class TrimmedFrameTest : public SceneTest, public ::testing::WithParamInterface<View> {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        view = kit::OffscreenView::create(GetParam().wide, GetParam().high);
        // A fatal failure in SetUp makes the test framework skip the test body, so nothing is
        // drawn without a view.
        ASSERT_NE(view, nullptr) << "EGL surfaceless context (Mesa) is required";
        kit::Director* director = kit::Director::getInstance();
        director->setOpenGLView(view);
        director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
        // Two texture pixels per design point, which the size check in the test relies on.
        director->setContentScaleFactor(2.f);
    }
    void TearDown() override {
        SceneTest::TearDown();
        kit::Director::getInstance()->setOpenGLView(nullptr);
        // Textures loaded under this view must not be carried over to the next one.
        kit::TextureCache::getInstance()->purge();
    }
    /// The screen with one sprite over an opaque sky colour.
    std::vector<uint8_t> draw(kit::Sprite* sprite) {
        kit::Scene* s = kit::Scene::create();
        s->addChild(kit::LayerColor::create(kit::Color4B(0, 152, 255, 255)));
        s->addChild(sprite);
        kit::Director* director = kit::Director::getInstance();
        // Only the first shot finds no running scene; each later one replaces the scene of the
        // shot before.
        if (director->getRunningScene())
            director->replaceScene(s);
        else
            director->runWithScene(s);
        frame();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::Renderer::getInstance()->readPixels(px, w, h));
        return px;
    }
    kit::OffscreenView* view = nullptr;
};

TEST_P(TrimmedFrameTest, DrawsLikeItsWholePicture) {
    const std::vector<Trimmed> trimmed = trimmedFrames();
    std::vector<std::string> names;
    for (const Trimmed& t : trimmed) names.push_back(t.name);
    for (const char* sky : {"game_bg_gradation.png", "game_bg_white.png", "game_bg_landscape.png"})
        EXPECT_NE(std::find(names.begin(), names.end(), sky), names.end()) << sky << " is not stored trimmed";
    for (const char* pieced : {"game_wall1.png", "game_wall4.png", "game_bg_stars.png"})
        EXPECT_NE(std::find(names.begin(), names.end(), pieced), names.end()) << pieced << " is not stored in pieces";

    struct Pose {
        float x, y, scale;
        uint8_t opacity;
        kit::Color3B tint;
    };
    const kit::Size win = kit::Director::getInstance()->getWinSize();
    const Pose poses[] = {
        {win.width / 2, win.height / 2, 1.f, 217, kit::Color3B::white()},               // as the haze
        {win.width / 2 + 0.3f, win.height / 2 - 57.37f, 1.f, 255, kit::Color3B::white()},  // sinking
        {win.width / 2 - 0.75f, win.height / 2 + 0.5f, 1.f, 128, kit::Color3B(253, 254, 138)},
        {win.width / 2 + 0.2f, win.height / 2 + 0.6f, 0.5f, 255, kit::Color3B::white()},  // banner scale
    };
    for (const Trimmed& t : trimmed) {
        kit::Texture2D* whole = wholePicture(t);
        ASSERT_NE(whole, nullptr) << t.name;
        whole->retain();  // outlives the frames drawn below
        for (const Pose& p : poses) {
            std::vector<uint8_t> shots[2];
            for (int i = 0; i < 2; ++i) {
                kit::Sprite* sprite =
                    i == 0 ? kit::Sprite::createWithSpriteFrameName(t.name) : kit::Sprite::createWithTexture(whole);
                ASSERT_NE(sprite, nullptr) << t.name;
                EXPECT_EQ(sprite->getContentSize().width * 2.f, t.frame.sourceSize.width) << t.name;
                sprite->setPosition(p.x, p.y);
                sprite->setScale(p.scale);
                sprite->setOpacity(p.opacity);
                sprite->setColor(p.tint);
                shots[i] = draw(sprite);
            }
            ASSERT_EQ(shots[0].size(), shots[1].size());
            size_t differing = 0, first = shots[0].size();
            int worst = 0;
            for (size_t k = 0; k < shots[0].size(); ++k) {
                const int d = std::abs(int(shots[0][k]) - int(shots[1][k]));
                worst = std::max(worst, d);
                if (d > 1) {
                    ++differing;
                    first = std::min(first, k / 4);
                }
            }
            EXPECT_EQ(differing, 0u) << t.name << " at (" << p.x << ", " << p.y << ") scale " << p.scale
                                     << ": worst channel difference " << worst << ", first at pixel ("
                                     << first % size_t(GetParam().wide) << ", " << first / size_t(GetParam().wide)
                                     << ") from the top";
        }
        whole->release();
    }
}

INSTANTIATE_TEST_SUITE_P(Views, TrimmedFrameTest, ::testing::Values(View{640, 1136}, View{320, 568}),
                         [](const ::testing::TestParamInfo<View>& info) {
                             // Test names may hold only letters, digits and underscores, hence the
                             // plain x, as in 640x1136.
                             return std::to_string(info.param.wide) + "x" + std::to_string(info.param.high);
                         });

}  // namespace
}  // namespace runflow_test
