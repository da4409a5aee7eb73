// Golden images of sprites, sheets, labels and menus (the scene area's drawing code) through
// the off-screen view, and the batching figures of sprite trees.
#include "nodes/label_bmfont.h"
#include "nodes/layer_color.h"
#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/sprite.h"
#include "nodes/sprite_batch_node.h"
#include "nodes/sprite_frame.h"
#include "nodes/sprite_frame_cache.h"
#include "render/texture2d.h"
#include "scene_fixture.h"
#include "test_images.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Draws small scenes through the off-screen view and checks them by colours at chosen points, by
// whole frames against stored golden images, or by the renderer's draw call figures. The tests
// fill a Scene, hand it to the Director and only then look at a frame, so the nodes must be in
// place before runWithScene. Scene positions are in points with y up, at 2 pixels to the point,
// while picture data runs in pixels from the top row down. TearDown empties the shared frame cache
// so that the sheets of one test are not found by the next.
class SpriteGolden : public SceneFixture {
protected:
    void TearDown() override {
        SpriteFrameCache::getInstance()->purge();
        SceneFixture::TearDown();
    }
    // A 32 x 32 pixel arrow pointing up and to the right on transparent: orientation is visible.
    static std::vector<uint8_t> arrow() {
        // Zero bytes leave the background fully transparent and the painted pixels are opaque, so
        // the data reads the same as straight or as premultiplied alpha.
        std::vector<uint8_t> px(32 * 32 * 4, 0);
        auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
            // Rows run from the top with four bytes per pixel: pixel (20, 12) starts at (12 * 32 +
            // 20) * 4 = 1616.
            uint8_t* p = &px[(y * 32 + x) * 4];
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        };
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (x >= 4 && x < 12 && y >= 8) put(x, y, 230, 230, 230);            // shaft, left
                // The bar is painted after the shaft and wins where they overlap, at x 4 to 11 and
                // y 8 to 11.
                if (y >= 4 && y < 12 && x >= 4 && x < 28) put(x, y, 240, 60, 60);     // bar, top: red
                if (x >= 20 && x < 28 && y >= 12 && y < 20) put(x, y, 60, 200, 240);  // hook, right: blue
            }
        return px;
    }
};

TEST_F(SpriteGolden, SpritesWithAnchorRotationScaleFlipOpacityAndColour) {
    const auto px = arrow();
    Texture2D* tex = Texture2D::createWithPixels(px.data(), 32, 32, false);
    // Sampling without smoothing keeps the arrow's flat colours unmixed, which the point checks
    // below count on.
    tex->setAliasTexParameters();
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(50, 60, 70, 255)));
    struct Case {
        Vec2 pos, anchor;
        float rotation, sx, sy;
        bool flipX, flipY;
        uint8_t opacity;
        Color3B color;
    };
    // Apart from its position, each row changes one thing from the plain case, so a wrong picture
    // points to one setter. The arrow spans 16 points: the one centred at (20, 160) covers x 12 to
    // 28 and y 152 to 168.
    const Case cases[] = {
        {{20, 160}, {0.5f, 0.5f}, 0, 1, 1, false, false, 255, Color3B::white()},  // plain
        {{60, 160}, {0, 0}, 0, 1, 1, false, false, 255, Color3B::white()},        // anchor bottom-left
        {{100, 160}, {1, 1}, 0, 1, 1, false, false, 255, Color3B::white()},       // anchor top-right
        {{20, 110}, {0.5f, 0.5f}, 45, 1, 1, false, false, 255, Color3B::white()}, // 45 deg clockwise
        {{60, 110}, {0.5f, 0.5f}, 0, 2, 1, false, false, 255, Color3B::white()},  // wide
        {{100, 110}, {0.5f, 0.5f}, 0, 1, 1.5f, false, false, 255, Color3B::white()},
        {{20, 60}, {0.5f, 0.5f}, 0, 1, 1, true, false, 255, Color3B::white()},    // flip x
        {{60, 60}, {0.5f, 0.5f}, 0, 1, 1, false, true, 255, Color3B::white()},    // flip y
        {{100, 60}, {0.5f, 0.5f}, 0, -1, 1, false, false, 255, Color3B::white()}, // negative scale
        {{30, 20}, {0.5f, 0.5f}, 0, 1, 1, false, false, 128, Color3B::white()},   // half opacity
        {{90, 20}, {0.5f, 0.5f}, 0, 1, 1, false, false, 255, Color3B(255, 128, 0)},  // tinted
    };
    for (const Case& c : cases) {
        Sprite* sp = Sprite::createWithTexture(tex);
        ASSERT_NE(sp, nullptr);
        EXPECT_EQ(sp->getContentSize(), Size(16, 16)) << "32 pixels at content scale 2";
        sp->setPosition(c.pos);
        sp->setAnchorPoint(c.anchor);
        sp->setRotation(c.rotation);
        sp->setScaleX(c.sx);
        sp->setScaleY(c.sy);
        sp->setFlipX(c.flipX);
        sp->setFlipY(c.flipY);
        sp->setOpacity(c.opacity);
        sp->setColor(c.color);
        s->addChild(sp);
    }
    Director::getInstance()->runWithScene(s);
    const auto f = frame();
    // The plain arrow: its red bar on top, its blue hook on the right.
    EXPECT_TRUE(near(atPoint(f, 20, 165), {240, 60, 60, 255})) << "bar at the top";
    // (24, 161) is 12 points from the sprite's left edge and 7 below its top edge. That is pixel
    // (24, 14) of the arrow, inside the hook at x 20 to 27 and y 12 to 19.
    EXPECT_TRUE(near(atPoint(f, 24, 161), {60, 200, 240, 255})) << "hook on the right";
    // Flipped in x: the hook is on the left.
    EXPECT_TRUE(near(atPoint(f, 16, 61), {60, 200, 240, 255})) << "flip x";
    // Tinted white shaft: (230,230,230) * (1, 0.5, 0).
    EXPECT_TRUE(near(atPoint(f, 86, 18), {230, 115, 0, 255})) << "tint";
    // The stored image covers the cases that have no point check, such as the anchors, the
    // rotation, the scales and the half opacity.
    EXPECT_TRUE(golden::matches("sprites", f, kW, kH));
}

// A sheet with one trimmed frame and the same picture untrimmed: they must draw alike.
TEST_F(SpriteGolden, TrimmedFrameSitsWhereTheUntrimmedPictureWould) {
    test_support::TempDir tmp;
    // Untrimmed picture (40 x 40): a red 20 x 10 block at (4, 6) with a green 4 x 4 corner.
    std::vector<uint8_t> sheet(64 * 48 * 4, 0);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &sheet[(y * 64 + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    };
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // The green corner makes the block asymmetric, so a missing flip or turn changes the
            // picture even where the outline fits.
            const bool corner = x < 4 && y < 4;
            put(x, y, corner ? 40 : 230, corner ? 220 : 40, 40);           // trimmed copy at (0, 0)
            // This copy lies in a 40 x 40 cell that starts at x 24, so the block covers x 28 to 47
            // and y 6 to 15 of the sheet. It has transparent space on all sides, while the trimmed
            // copy touches the sheet's corner.
            put(24 + 4 + x, 6 + y, corner ? 40 : 230, corner ? 220 : 40, 40);  // full copy at (24, 0)
        }
    ASSERT_FALSE(testimg::writePng(tmp.path(), "sheet.png", sheet, 64, 48).empty());
    // Trimmed centre (14, 11) y down = (14, 29) y up; original centre (20, 20): offset (-6, 9).
    const std::string plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>trimmed.png</key><dict><key>frame</key><string>{{0,0},{20,10}}</string>
    <key>offset</key><string>{-6,9}</string><key>sourceSize</key><string>{40,40}</string></dict>
  <key>full.png</key><dict><key>frame</key><string>{{24,0},{40,40}}</string>
    <key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{40,40}</string></dict>
</dict>
<key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string><key>size</key><string>{64,48}</string></dict>
</dict></plist>)";
    // The plist goes next to sheet.png because it names the picture without a folder, and both
    // files must exist before the cache loads them.
    ASSERT_TRUE(FileUtils::writeStringToFile(plist, tmp.path() + "sheet.plist"));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(tmp.path() + "sheet.plist"));
    // Both frames lie on one sheet texture, so setting it through either is enough. With
    // smoothing, the block's edges would blend with different neighbours in the two copies and the
    // halves would not match.
    SpriteFrameCache::getInstance()->getSpriteFrameByName("trimmed.png")->getTexture()->setAliasTexParameters();

    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(20, 20, 30, 255)));
    // Row 1 plain, row 2 flipped in x and y, row 3 rotated 90 and scaled 1.5.
    struct Row {
        float y;
        bool flip;
        float rotation, scale;
    };
    // Flips and rotation turn about the centre of the untrimmed picture, so the trim offset has to
    // turn with them: flipping both ways makes (-6, 9) into (6, -9).
    for (const Row& r : {Row{150, false, 0, 1}, Row{95, true, 0, 1}, Row{35, false, 90, 1.5f}}) {
        for (int i = 0; i < 2; ++i) {
            Sprite* sp = Sprite::createWithSpriteFrameName(i == 0 ? "full.png" : "trimmed.png");
            ASSERT_NE(sp, nullptr);
            // The trimmed frame also reports its 40 x 40 pixel source size and not the 20 x 10
            // pixels stored, which keeps its anchor at the same spot as in the full picture.
            EXPECT_EQ(sp->getContentSize(), Size(20, 20)) << "untrimmed size in points";
            // The untrimmed sprite stands at x 30 and the trimmed one at x 90. The largest pair,
            // 20 points scaled by 1.5, reaches 15 points to each side, so x 15 to 45 stays inside
            // its own 60 point half.
            sp->setPosition(Vec2(30.f + 60.f * i, r.y));
            sp->setFlipX(r.flip);
            sp->setFlipY(r.flip);
            sp->setRotation(r.rotation);
            sp->setScale(r.scale);
            s->addChild(sp);
        }
    }
    Director::getInstance()->runWithScene(s);
    const auto f = frame();
    // The right half (trimmed) equals the left half (untrimmed) moved 60 points = 120 pixels.
    size_t differing = 0;
    // Each pixel is paired with the one 120 to its right, so only x 0 to 119 is walked. The
    // tolerance of 2 allows for rounding, and counting first gives one message with the extent of
    // the damage.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < 120; ++x)
            if (!near(at(f, x, y), at(f, x + 120, y), 2)) ++differing;
    EXPECT_EQ(differing, 0u) << "trimmed frames must draw where the untrimmed picture does";
    EXPECT_TRUE(golden::matches("trimmed_frame", f, kW, kH));
}

TEST_F(SpriteGolden, ZOrderAndChildrenFollowTheirParent) {
    // Opaque colours let the covering sprite hide the other completely, so a sampled colour tells
    // which one is on top.
    const auto red = testimg::solid(16, 16, 220, 50, 50, 255);
    const auto blue = testimg::solid(16, 16, 50, 80, 220, 255);
    Texture2D* r = Texture2D::createWithPixels(red.data(), 16, 16, true);
    Texture2D* b = Texture2D::createWithPixels(blue.data(), 16, 16, true);
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(240, 240, 240, 255)));
    // The parent (red) rotated 30 and scaled 2; its children: blue below (z -1) and above (z 1).
    Sprite* parent = Sprite::createWithTexture(r);
    parent->setPosition(Vec2(60, 90));
    parent->setRotation(30);
    parent->setScale(2);
    Sprite* below = Sprite::createWithTexture(b);
    // Child positions are in the parent's own units, before its rotation and scale, so (0, 0) is a
    // corner of the 8 x 8 point square and turns with it.
    below->setPosition(Vec2(0, 0));  // parent's lower-left corner
    parent->addChild(below, -1);
    Sprite* above = Sprite::createWithTexture(b);
    above->setPosition(Vec2(8, 8));  // parent's upper-right corner (content 8 x 8 points)
    // Half scale under a parent of scale 2 draws this child 8 points wide, while the other child
    // comes out at 16.
    above->setScale(0.5f);
    parent->addChild(above, 1);
    s->addChild(parent);
    // Equal z: arrival order; a later reorder moves one to the front.
    Sprite* first = Sprite::createWithTexture(r);
    first->setPosition(Vec2(20, 20));
    Sprite* second = Sprite::createWithTexture(b);
    // The 8 point squares span 16 to 24 and 22 to 30 in both directions. They share only 22 to 24,
    // which is why (23, 23) is sampled.
    second->setPosition(Vec2(26, 26));
    s->addChild(first, 3);
    s->addChild(second, 3);
    Sprite* third = Sprite::createWithTexture(b);
    third->setPosition(Vec2(94, 20));
    Sprite* fourth = Sprite::createWithTexture(r);
    fourth->setPosition(Vec2(100, 26));
    s->addChild(third, 3);
    s->addChild(fourth, 3);
    // The z value stays 3; the call matters because it puts third behind its equals in arrival
    // order. Without it the red fourth would cover the overlap at x 96 to 98, and (97, 23) would
    // be red.
    s->reorderChild(third, 3);  // now drawn after fourth
    Director::getInstance()->runWithScene(s);
    const auto f = frame();
    EXPECT_TRUE(near(atPoint(f, 23, 23), {50, 80, 220, 255})) << "second covers first";
    EXPECT_TRUE(near(atPoint(f, 97, 23), {50, 80, 220, 255})) << "reordered third covers fourth";
    EXPECT_TRUE(golden::matches("z_order", f, kW, kH));
}

TEST_F(SpriteGolden, BitmapFontLabel) {
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(30, 60, 90, 255)));
    LabelBMFont* a = LabelBMFont::create("Ver 1.0.2", "fnt_version.fnt");
    ASSERT_NE(a, nullptr);
    a->setPosition(Vec2(60, 140));
    s->addChild(a);
    LabelBMFont* b = LabelBMFont::create("(Hop-42)", "fnt_version.fnt");
    ASSERT_NE(b, nullptr);
    b->setPosition(Vec2(10, 80));
    // The middle of the left edge is the point that stays at (10, 80) while the label is scaled
    // and turned.
    b->setAnchorPoint(Vec2(0, 0.5f));
    b->setColor(Color3B(255, 196, 255));
    b->setScale(0.75f);
    b->setRotation(-10);
    s->addChild(b);
    Director::getInstance()->runWithScene(s);
    const auto f = frame();
    // A width above 30 points guards against a label that was created but laid out almost nothing.
    EXPECT_GT(a->getContentSize().width, 30.f);
    EXPECT_TRUE(golden::matches("bmfont_label", f, kW, kH));
    // The figures belong to the frame drawn above. The background takes one call and the labels
    // share the other, although their colour, scale and rotation differ.
    EXPECT_EQ(Renderer::getInstance()->getFrameStats().drawCalls, 2u) << "background + both labels on one page";
}

TEST_F(SpriteGolden, MenuItemsNormalAndSelected) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cmm_parts_1_en.plist"));
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(40, 40, 40, 255)));
    // Empty callbacks will do, because no item is activated in this test.
    auto item = [](const char* normal, const char* selected) {
        return MenuItemSprite::create(Sprite::createWithSpriteFrameName(normal),
                                      Sprite::createWithSpriteFrameName(selected), [](Ref*) {});
    };
    MenuItemSprite* mode = item("cmm_btn_mode_u.png", "cmm_btn_mode_d.png");
    MenuItemSprite* retry = item("cmm_btn_retry_st_u.png", "cmm_btn_retry_st_d.png");
    MenuItemImage* policy = MenuItemImage::create("cmm_icon_policy_u.png", "cmm_icon_policy_d.png", [](Ref*) {});
    ASSERT_TRUE(mode && retry && policy);
    // Menu positions are relative to the menu, which sits at the window's centre.
    mode->setPosition(Vec2(0, -50));
    retry->setPosition(Vec2(0, 0));
    policy->setPosition(Vec2(35, 60));
    for (MenuItem* i : std::initializer_list<MenuItem*>{mode, retry}) i->setScale(0.5f);
    Menu* menu = Menu::create(mode, retry, policy);
    s->addChild(menu);
    // Calling selected() directly gives the pressed state without a touch. The two visibility
    // checks show that the images swap at once, before the scene has even started.
    retry->selected();  // shows its pressed image
    EXPECT_FALSE(retry->getNormalImage()->isVisible());
    EXPECT_TRUE(retry->getSelectedImage()->isVisible());
    Director::getInstance()->runWithScene(s);
    EXPECT_TRUE(matchesGolden("menu"));
}

TEST_F(SpriteGolden, TwoHundredSpritesOfOneSheetAreOneDrawCall) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cmm_parts_1_en.plist"));
    const char* names[] = {"cmm_icon_howto_u.png", "cmm_icon_pause_u.png", "cmm_icon_sound_on.png",
                           "cmm_indicator.png", "cmm_timesleft.png"};
    const auto other = testimg::solid(8, 8, 255, 255, 255, 255);
    Texture2D* plain = Texture2D::createWithPixels(other.data(), 8, 8, true);
    struct Case {
        const char* what;
        bool batchNode;
        int otherEvery;  // every n-th sprite on another texture (0: none)
        unsigned calls;  // exact for one texture; for two, at most one per texture change
    };
    for (const Case& c : {Case{"plain tree", false, 0, 1}, Case{"batch node", true, 0, 1},
                          Case{"alternating textures", false, 1, 200},
                          Case{"runs of ten", false, 10, 20}}) {
        unsigned callsWithoutGL = 0;
        for (bool gl : {false, true}) {
            if (!gl) {
                Director::getInstance()->setOpenGLView(nullptr);  // the null view: counts only
                view = nullptr;
            } else if (!view) {
                view = OffscreenView::create(kW, kH);
                ASSERT_NE(view, nullptr);
                Director::getInstance()->setOpenGLView(view);
            }
            Scene* s = Scene::create();
            Node* parent = s;
            if (c.batchNode) {
                SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(
                    SpriteFrameCache::getInstance()->getSpriteFrameByName(names[0])->getTexture());
                s->addChild(batch);
                parent = batch;
            }
            for (int i = 0; i < 200; ++i) {
                const bool odd = c.otherEvery > 0 && (i / c.otherEvery) % 2 == 1;
                Sprite* sp = odd ? Sprite::createWithTexture(plain) : Sprite::createWithSpriteFrameName(names[i % 5]);
                sp->setPosition(Vec2(float(i % 12) * 10.f, float(i / 12) * 10.f));
                sp->setRotation(float(i));
                parent->addChild(sp);
            }
            Director::getInstance()->runWithScene(s);
            Director::getInstance()->mainLoop();
            const Renderer::FrameStats st = Renderer::getInstance()->getFrameStats();
            // Overlapping sprites keep their order, so two textures still break batches, but a
            // sprite that overlaps nothing drawn since its texture's last batch joins it.
            if (c.otherEvery == 0)
                EXPECT_EQ(st.drawCalls, c.calls) << c.what << (gl ? " (GL)" : " (no GL)");
            else
                EXPECT_LE(st.drawCalls, c.calls) << c.what << (gl ? " (GL)" : " (no GL)");
            if (gl)
                EXPECT_EQ(st.drawCalls, callsWithoutGL) << c.what << ": the null view counts what GL draws";
            else
                callsWithoutGL = st.drawCalls;
            EXPECT_EQ(st.quads, 200u) << c.what;
            EXPECT_EQ(st.vertices, 800u) << c.what;
            Director::getInstance()->purge();
        }
    }
}

}  // namespace
}  // namespace kit
