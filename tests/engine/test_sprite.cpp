// Sprites, sprite sheets and batch nodes, without GL: sizes come from the files, quads are
// computed and counted by the renderer.

#include "engine_test_support.h"

#include "actions/action_composite.h"
#include "actions/action_instant.h"
#include "nodes/frame_animation.h"
#include "nodes/scene.h"
#include "nodes/sprite.h"
#include "nodes/sprite_batch_node.h"
#include "nodes/sprite_frame.h"
#include "nodes/sprite_frame_cache.h"
#include "nodes/sprite_sheet.h"
#include "render/renderer.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"

#include <cstring>
#include <string>

using namespace kit;

namespace kit_test {
namespace {

const std::string kData = std::string(SKYHOP_TEST_SOURCE_DIR) + "/data/";

class SpriteTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(cache()->addSpriteFramesWithFile(kData + "sheet.plist"));
    }
    void TearDown() override {
        cache()->purge();
        EngineTest::TearDown();
    }
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
    Quad quadOf(Sprite* s) {
        Quad q;
        EXPECT_TRUE(s->computeQuad(s->nodeToWorldTransform(), &q));
        return q;
    }
};

TEST_F(SpriteTest, SheetFramesBecomePointSizedSprites) {
    EXPECT_TRUE(cache()->hasSpriteFrame("full.png"));
    EXPECT_TRUE(cache()->hasSpriteFrame("trim.png"));
    EXPECT_TRUE(cache()->hasSpriteFrame("blue.png"));
    for (const char* skipped : {"outside.png", "rotated.png", "bad.png"}) EXPECT_FALSE(cache()->hasSpriteFrame(skipped)) << skipped;

    Sprite* full = Sprite::createWithSpriteFrameName("full.png");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getContentSize(), Size(16.f, 16.f)) << "32 pixels at content scale 2";
    EXPECT_EQ(full->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // A trimmed frame keeps its untrimmed size; the picture sits where the offset puts it.
    Sprite* trim = Sprite::createWithSpriteFrameName("trim.png");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->getContentSize(), Size(16.f, 10.f));
    EXPECT_EQ(trim->getTextureRect(), Rect(16.f, 0.f, 8.f, 4.f));
    EXPECT_EQ(trim->getOffsetPosition(), Vec2(6.f, 2.f));
}

TEST_F(SpriteTest, QuadPositionsTextureCoordinatesAndFlips) {
    Sprite* s = Sprite::createWithSpriteFrameName("trim.png");
    s->setPosition(100.f, 100.f);  // content 16 x 10 about its centre: origin (92, 95)
    Quad q = quadOf(s);
    EXPECT_EQ(q.bl.vertices, Vec2(98.f, 97.f));
    EXPECT_EQ(q.tr.vertices, Vec2(106.f, 101.f));
    EXPECT_FLOAT_EQ(q.bl.u, 0.5f);
    EXPECT_FLOAT_EQ(q.br.u, 0.75f);
    EXPECT_FLOAT_EQ(q.tl.v, 0.f) << "v = 0 is the top of the picture";
    EXPECT_FLOAT_EQ(q.bl.v, 0.25f);

    s->setFlipX(true);
    q = quadOf(s);
    EXPECT_EQ(q.bl.vertices.x, 94.f) << "the trim offset mirrors with the picture";
    EXPECT_FLOAT_EQ(q.bl.u, 0.75f);
    EXPECT_FLOAT_EQ(q.br.u, 0.5f);
    s->setFlipY(true);
    q = quadOf(s);
    EXPECT_FLOAT_EQ(q.tl.v, 0.25f);
    EXPECT_EQ(q.bl.vertices.y, 99.f);

    // Colour and opacity reach the vertices premultiplied, as the textures are.
    s->setColor(Color3B(255, 128, 0));
    s->setOpacity(128);
    q = quadOf(s);
    EXPECT_EQ(q.tr.colors, Color4B(128, 64, 0, 128));
}

TEST_F(SpriteTest, FrameChangesAndMissingNames) {
    Sprite* s = Sprite::createWithSpriteFrameName("full.png");
    SpriteFrame* full = s->getSpriteFrame();
    EXPECT_TRUE(s->isFrameDisplayed(full));
    EXPECT_FALSE(s->setSpriteFrame("no_such_frame.png"));
    EXPECT_TRUE(s->isFrameDisplayed(full)) << "a missing frame changes nothing";
    EXPECT_TRUE(s->setSpriteFrame("blue.png"));
    EXPECT_EQ(s->getContentSize(), Size(8.f, 8.f));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);

    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->getContentSize(), Size());
    Quad q;
    EXPECT_FALSE(empty->computeQuad(AffineTransform::identity(), &q)) << "nothing to draw";
    empty->setSpriteFrame(full);
    EXPECT_EQ(empty->getContentSize(), Size(16.f, 16.f));
}

TEST_F(SpriteTest, SheetsAreReadOnceAndLaterSheetsReplaceFrames) {
    const size_t count = cache()->getSpriteFrameCount();
    EXPECT_TRUE(cache()->addSpriteFramesWithFile(kData + "sheet.plist"));
    EXPECT_EQ(cache()->getSpriteFrameCount(), count);
    SpriteFrame* before = cache()->getSpriteFrameByName("full.png");
    ASSERT_TRUE(cache()->addSpriteFramesWithFile(kData + "other.plist"));
    EXPECT_NE(cache()->getSpriteFrameByName("full.png"), before);
    EXPECT_EQ(cache()->getSpriteFrameByName("full.png")->getRectInPixels(), Rect(48.f, 0.f, 16.f, 16.f));
    cache()->removeSpriteFramesFromFile(kData + "other.plist");
    EXPECT_FALSE(cache()->hasSpriteFrame("full.png"));
    // The first sheet lost a frame, so adding it again restores it.
    EXPECT_TRUE(cache()->addSpriteFramesWithFile(kData + "sheet.plist"));
    EXPECT_EQ(cache()->getSpriteFrameByName("full.png")->getRectInPixels(), Rect(0.f, 0.f, 32.f, 32.f));
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(kData + "missing.plist"));
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(kData + "other.plist", "no_such_texture.png"));
}

TEST_F(SpriteTest, BatchNodeDrawsItsVisibleSpritesInOneCall) {
    Texture2D* texture = TextureCache::getInstance()->addImage(kData + "sheet.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 64);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 20);
    Sprite* a = Sprite::createWithSpriteFrameName("full.png");
    Sprite* hidden = Sprite::createWithSpriteFrameName("trim.png");
    Sprite* b = Sprite::createWithSpriteFrameName("blue.png");
    hidden->setVisible(false);
    batch->addChild(a, 0);
    batch->addChild(hidden, 1);
    batch->addChild(b, 2);
    Sprite* child = Sprite::createWithSpriteFrameName("trim.png");
    b->addChild(child, -1);
    EXPECT_EQ(child->getBatchNode(), batch) << "sprite children of batched sprites join the batch";
    batch->addChild(Node::create());  // refused: not a sprite
    EXPECT_EQ(batch->getChildrenCount(), 3u);

    Scene* scene = Scene::create();
    batch->setPosition(Vec2(100.f, 100.f));  // on screen: nothing culled
    scene->addChild(batch);
    director()->runWithScene(scene);
    frames(1);
    Renderer::FrameStats stats = Renderer::getInstance()->getFrameStats();
    EXPECT_EQ(stats.quads, 3u);
    EXPECT_EQ(stats.drawCalls, 1u);

    // A sprite of another picture inside the batch still draws, in a call of its own.
    Sprite* stranger = Sprite::create("cmm_icon_policy_u.png");
    ASSERT_NE(stranger, nullptr);
    batch->addChild(stranger, 3);
    frames(1);
    stats = Renderer::getInstance()->getFrameStats();
    EXPECT_EQ(stats.quads, 4u);
    EXPECT_EQ(stats.drawCalls, 2u);
    stranger->retain();  // read after its removal
    batch->removeChild(stranger);
    EXPECT_EQ(stranger->getBatchNode(), nullptr);
    stranger->release();
}

TEST_F(SpriteTest, SpritesOfFilesAndTheGameSheetsKnowTheirSizes) {
    Sprite* icon = Sprite::create("cmm_icon_policy_u.png");
    ASSERT_NE(icon, nullptr);
    Texture2D* t = icon->getTexture();
    EXPECT_EQ(icon->getContentSize(), Size(t->getPixelsWide() / 2.f, t->getPixelsHigh() / 2.f));
    EXPECT_EQ(Sprite::create("no_such_picture.png"), nullptr);

    ASSERT_TRUE(cache()->addSpriteFramesWithFile("std_parts_1.plist", "std_parts_1.png"));
    Sprite* digit = Sprite::createWithSpriteFrameName("score_std_0.png");
    ASSERT_NE(digit, nullptr);
    EXPECT_EQ(digit->getContentSize().height, 32.f) << "score images are 64 pixels high";
}

TEST_F(SpriteTest, AnimateShowsEachFrameForItsDelayAndCanRestoreTheFirst) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    Sprite* s = Sprite::createWithSpriteFrameName("full.png");
    SpriteFrame* original = s->getSpriteFrame();
    scene->addChild(s);
    Animation* animation = Animation::create(0.1f);
    for (const char* name : {"trim.png", "blue.png", "trim.png"}) animation->addSpriteFrameWithName(name);
    animation->addSpriteFrameWithName("no_such_frame.png");  // nothing added
    ASSERT_EQ(animation->getFrames().size(), 3u);
    animation->setRestoreOriginalFrame(true);
    Node* seen = nullptr;
    s->runAction(Sequence::create(Animate::create(animation), CallFuncN::create([&](Node* n) { seen = n; })));
    frames(1);
    EXPECT_TRUE(s->isFrameDisplayed(cache()->getSpriteFrameByName("trim.png")));
    frames(6);  // 0.117 s
    EXPECT_TRUE(s->isFrameDisplayed(cache()->getSpriteFrameByName("blue.png")));
    EXPECT_EQ(s->getContentSize(), Size(8.f, 8.f));
    frames(11);  // past 0.3 s
    EXPECT_TRUE(s->isFrameDisplayed(original)) << "the first frame is back";
    EXPECT_EQ(seen, s);
}

struct SheetCase {
    const char* name;
    const char* text;
    bool ok;
    size_t frames;
    size_t skipped;
};

TEST(SpriteSheetReaderTest, ChecksTheStructureAndEveryFrame) {
    const SheetCase cases[] = {
        {"not xml", "not a plist", false, 0, 0},
        {"no frames", "<plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>", false, 0, 0},
        {"frames not a dict", "<plist version=\"1.0\"><dict><key>frames</key><string>x</string></dict></plist>", false, 0, 0},
        {"empty sheet", "<plist version=\"1.0\"><dict><key>frames</key><dict/></dict></plist>", true, 0, 0},
        {"negative origin",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>frame</key>"
         "<string>{{-1,0},{4,4}}</string></dict></dict></dict></plist>",
         true, 0, 1},
        {"source smaller than frame",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>frame</key>"
         "<string>{{0,0},{4,4}}</string><key>sourceSize</key><string>{2,2}</string></dict></dict></dict></plist>",
         true, 0, 1},
        {"outside the metadata size",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>frame</key>"
         "<string>{{0,0},{40,4}}</string></dict></dict><key>metadata</key><dict><key>size</key>"
         "<string>{32,32}</string></dict></dict></plist>",
         true, 0, 1},
        {"not a number",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>frame</key>"
         "<string>{{0,0},{nan,4}}</string></dict><key>b</key><dict><key>frame</key>"
         "<string>{{0,0},{4,4}}</string><key>offset</key><string>{1,-1}</string></dict></dict></dict></plist>",
         true, 1, 1},
        {"frame entry not a dict",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><string>x</string></dict></dict></plist>",
         true, 0, 1},
    };
    for (const SheetCase& c : cases) {
        SpriteSheet sheet;
        std::string error;
        EXPECT_EQ(parseSpriteSheet(c.text, std::strlen(c.text), &sheet, &error), c.ok) << c.name;
        EXPECT_EQ(sheet.frames.size(), c.frames) << c.name;
        EXPECT_EQ(sheet.skipped.size(), c.skipped) << c.name;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace kit_test
