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

// The path is made absolute from a build-time macro, so the test's own sheets load whatever the
// working directory is.
const std::string kData = std::string(SKYHOP_TEST_SOURCE_DIR) + "/data/";

// Each test starts with the frames of sheet.plist in the shared frame cache and leaves that cache
// empty. Content scale is 2 throughout: sheet files and getRectInPixels speak in pixels, while
// sprite sizes, rectangles and quad vertices are points, half as large.
class SpriteTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so the tests can take the sheet's
        // frames by name without checking that it loaded.
        ASSERT_TRUE(cache()->addSpriteFramesWithFile(kData + "sheet.plist"));
    }
    void TearDown() override {
        // The cache is a singleton that outlives the fixture. Without the purge, frames replaced
        // or removed by one test would still be so in the next.
        cache()->purge();
        EngineTest::TearDown();
    }
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
    // Goes through the world transform, so the vertices include the sprite's position and anchor.
    // The check is an EXPECT because gtest's ASSERT macros can't be used in a function that
    // returns a value.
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
    // Adding the sheet succeeded in SetUp although these three entries are not in the cache: a
    // frame that can't be used is left out by itself and doesn't fail the file.
    for (const char* skipped : {"outside.png", "rotated.png", "bad.png"}) EXPECT_FALSE(cache()->hasSpriteFrame(skipped)) << skipped;

    Sprite* full = Sprite::createWithSpriteFrameName("full.png");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getContentSize(), Size(16.f, 16.f)) << "32 pixels at content scale 2";
    EXPECT_EQ(full->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // A trimmed frame keeps its untrimmed size; the picture sits where the offset puts it.
    Sprite* trim = Sprite::createWithSpriteFrameName("trim.png");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->getContentSize(), Size(16.f, 10.f));
    // The rectangle is in points: the picture covers pixels 32 to 48 across and 0 to 8 down in the
    // texture.
    EXPECT_EQ(trim->getTextureRect(), Rect(16.f, 0.f, 8.f, 4.f));
    // This is the picture's lower left corner inside the untrimmed 16 x 10 box. An 8 x 4 picture
    // in the middle would sit at (4, 3), so the sheet's offset moves it 2 points right and 1 down.
    EXPECT_EQ(trim->getOffsetPosition(), Vec2(6.f, 2.f));
}

TEST_F(SpriteTest, QuadPositionsTextureCoordinatesAndFlips) {
    Sprite* s = Sprite::createWithSpriteFrameName("trim.png");
    s->setPosition(100.f, 100.f);  // content 16 x 10 about its centre: origin (92, 95)
    Quad q = quadOf(s);
    // The corner is the content origin plus the trim offset: 92 + 6 = 98 and 95 + 2 = 97. The
    // opposite corner adds the picture's 8 x 4 points, not the content size, which gives (106,
    // 101).
    EXPECT_EQ(q.bl.vertices, Vec2(98.f, 97.f));
    EXPECT_EQ(q.tr.vertices, Vec2(106.f, 101.f));
    // Texture coordinates are pixels over the texture's width: the picture starts at pixel 32 of
    // 64, so u is 0.5, and ends at pixel 48, so u is 0.75.
    EXPECT_FLOAT_EQ(q.bl.u, 0.5f);
    EXPECT_FLOAT_EQ(q.br.u, 0.75f);
    EXPECT_FLOAT_EQ(q.tl.v, 0.f) << "v = 0 is the top of the picture";
    EXPECT_FLOAT_EQ(q.bl.v, 0.25f);

    s->setFlipX(true);
    q = quadOf(s);
    // The space to the right of the picture, 16 - 6 - 8 = 2 points, becomes the space to its left,
    // so the edge moves to 92 + 2 = 94. The corners keep their names: bl is still the left one,
    // and only the u values trade places.
    EXPECT_EQ(q.bl.vertices.x, 94.f) << "the trim offset mirrors with the picture";
    EXPECT_FLOAT_EQ(q.bl.u, 0.75f);
    EXPECT_FLOAT_EQ(q.br.u, 0.5f);
    s->setFlipY(true);
    q = quadOf(s);
    EXPECT_FLOAT_EQ(q.tl.v, 0.25f);
    // Upwards it works the same way: 10 - 2 - 4 = 4 points were free above the picture, so its
    // lower edge is now at 95 + 4 = 99.
    EXPECT_EQ(q.bl.vertices.y, 99.f);

    // Colour and opacity reach the vertices premultiplied, as the textures are.
    s->setColor(Color3B(255, 128, 0));
    s->setOpacity(128);
    q = quadOf(s);
    // Each channel is multiplied by opacity / 255: 255 becomes 128, 128 * 128 / 255 is 64.25 and
    // is stored as 64, and 0 stays 0. Alpha is the opacity itself.
    EXPECT_EQ(q.tr.colors, Color4B(128, 64, 0, 128));
}

TEST_F(SpriteTest, FrameChangesAndMissingNames) {
    Sprite* s = Sprite::createWithSpriteFrameName("full.png");
    SpriteFrame* full = s->getSpriteFrame();
    EXPECT_TRUE(s->isFrameDisplayed(full));
    // The result is the only sign of a missing name; the sprite goes on showing what it had, so a
    // caller that ignores it sees the old picture.
    EXPECT_FALSE(s->setSpriteFrame("no_such_frame.png"));
    EXPECT_TRUE(s->isFrameDisplayed(full)) << "a missing frame changes nothing";
    EXPECT_TRUE(s->setSpriteFrame("blue.png"));
    EXPECT_EQ(s->getContentSize(), Size(8.f, 8.f));
    // Creating by a missing name gives null, not an empty sprite, so the result must be checked
    // before use.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);

    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->getContentSize(), Size());
    Quad q;
    EXPECT_FALSE(empty->computeQuad(AffineTransform::identity(), &q)) << "nothing to draw";
    // A sprite made without a picture can be given one later, and takes its content size from the
    // frame at that moment.
    empty->setSpriteFrame(full);
    EXPECT_EQ(empty->getContentSize(), Size(16.f, 16.f));
}

TEST_F(SpriteTest, SheetsAreReadOnceAndLaterSheetsReplaceFrames) {
    const size_t count = cache()->getSpriteFrameCount();
    EXPECT_TRUE(cache()->addSpriteFramesWithFile(kData + "sheet.plist"));
    // Adding a sheet that is already complete in the cache still reports success, and the count
    // shows that no frame was added twice.
    EXPECT_EQ(cache()->getSpriteFrameCount(), count);
    SpriteFrame* before = cache()->getSpriteFrameByName("full.png");
    ASSERT_TRUE(cache()->addSpriteFramesWithFile(kData + "other.plist"));
    EXPECT_NE(cache()->getSpriteFrameByName("full.png"), before);
    // Both sheets have a full.png, and the one added last wins. The rectangle proves which one is
    // held: other.plist places it at pixel 48, sheet.plist at 0.
    EXPECT_EQ(cache()->getSpriteFrameByName("full.png")->getRectInPixels(), Rect(48.f, 0.f, 16.f, 16.f));
    cache()->removeSpriteFramesFromFile(kData + "other.plist");
    // Removal goes by the names in the file and doesn't bring back the frame that other.plist had
    // replaced, so the name is gone altogether.
    EXPECT_FALSE(cache()->hasSpriteFrame("full.png"));
    // The first sheet lost a frame, so adding it again restores it.
    EXPECT_TRUE(cache()->addSpriteFramesWithFile(kData + "sheet.plist"));
    EXPECT_EQ(cache()->getSpriteFrameByName("full.png")->getRectInPixels(), Rect(0.f, 0.f, 32.f, 32.f));
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(kData + "missing.plist"));
    // The plist is the same one that loaded above; here the texture named for it can't be found,
    // and that alone fails the call.
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(kData + "other.plist", "no_such_texture.png"));
}

TEST_F(SpriteTest, BatchNodeDrawsItsVisibleSpritesInOneCall) {
    Texture2D* texture = TextureCache::getInstance()->addImage(kData + "sheet.png");
    ASSERT_NE(texture, nullptr);
    // The texture coordinates expected in the quad test rest on this width.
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
    // A negative order puts the child behind its parent b. It still belongs to the batch's single
    // draw call, as the count below shows.
    b->addChild(child, -1);
    EXPECT_EQ(child->getBatchNode(), batch) << "sprite children of batched sprites join the batch";
    batch->addChild(Node::create());  // refused: not a sprite
    // Only direct children count: a, hidden and b. The plain node was refused, and the trim sprite
    // is a child of b.
    EXPECT_EQ(batch->getChildrenCount(), 3u);

    Scene* scene = Scene::create();
    batch->setPosition(Vec2(100.f, 100.f));  // on screen: nothing culled
    scene->addChild(batch);
    director()->runWithScene(scene);
    frames(1);
    Renderer::FrameStats stats = Renderer::getInstance()->getFrameStats();
    // The three quads are a, b and b's child. The hidden sprite is a child of the batch but adds
    // no quad.
    EXPECT_EQ(stats.quads, 3u);
    EXPECT_EQ(stats.drawCalls, 1u);

    // A sprite of another picture inside the batch still draws, in a call of its own.
    Sprite* stranger = Sprite::create("cmm_icon_policy_u.png");
    ASSERT_NE(stranger, nullptr);
    batch->addChild(stranger, 3);
    frames(1);
    stats = Renderer::getInstance()->getFrameStats();
    EXPECT_EQ(stats.quads, 4u);
    // The stranger has a texture of its own, and a draw call can use only one here, so the batch's
    // three quads and the stranger's one take two calls.
    EXPECT_EQ(stats.drawCalls, 2u);
    // The batch may hold the last reference to the sprite, so without this retain the removal
    // could delete it before getBatchNode is read. The release below balances it.
    stranger->retain();  // read after its removal
    batch->removeChild(stranger);
    EXPECT_EQ(stranger->getBatchNode(), nullptr);
    stranger->release();
}

TEST_F(SpriteTest, SpritesOfFilesAndTheGameSheetsKnowTheirSizes) {
    Sprite* icon = Sprite::create("cmm_icon_policy_u.png");
    ASSERT_NE(icon, nullptr);
    Texture2D* t = icon->getTexture();
    // A picture loaded from a file has no frame to give its size, so the size is that of the whole
    // texture, divided by the content scale of 2.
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
    // This is full.png, shown before the animation runs. The animation doesn't contain it, so
    // seeing it again at the end can only come from the restore.
    SpriteFrame* original = s->getSpriteFrame();
    scene->addChild(s);
    Animation* animation = Animation::create(0.1f);
    for (const char* name : {"trim.png", "blue.png", "trim.png"}) animation->addSpriteFrameWithName(name);
    animation->addSpriteFrameWithName("no_such_frame.png");  // nothing added
    ASSERT_EQ(animation->getFrames().size(), 3u);
    animation->setRestoreOriginalFrame(true);
    Node* seen = nullptr;
    // The callback follows Animate in the sequence, so it runs only once the animation has
    // finished, and seen shows that it was handed the sprite itself. It captures seen by
    // reference, which works because seen lives until the end of the test.
    s->runAction(Sequence::create(Animate::create(animation), CallFuncN::create([&](Node* n) { seen = n; })));
    frames(1);
    EXPECT_TRUE(s->isFrameDisplayed(cache()->getSpriteFrameByName("trim.png")));
    // Seven frames have run by now, 7 / 60 = 0.117 s, which falls in the second of the three 0.1 s
    // slots.
    frames(6);  // 0.117 s
    EXPECT_TRUE(s->isFrameDisplayed(cache()->getSpriteFrameByName("blue.png")));
    EXPECT_EQ(s->getContentSize(), Size(8.f, 8.f));
    frames(11);  // past 0.3 s
    EXPECT_TRUE(s->isFrameDisplayed(original)) << "the first frame is back";
    EXPECT_EQ(seen, s);
}

// One plist and what the reader must make of it. ok tells whether the document as a whole was
// accepted; frames and skipped count its entries that were kept and left out. Broken structure
// fails the document, while a bad entry is only skipped and ok stays true.
struct SheetCase {
    const char* name;
    const char* text;
    bool ok;
    size_t frames;
    size_t skipped;
};

TEST(SpriteSheetReaderTest, ChecksTheStructureAndEveryFrame) {
    // Numbers behind some rows: with a metadata size of 64, a piece at x 60 and 8 wide ends at 68,
    // outside the texture. In a 40 pixel wide picture a piece's offset runs from centre to centre,
    // so an 8 wide piece at -16 spans 0 to 8 and just fits, while at -17 it would start at -1. In
    // "not a number", a is skipped and b is still kept, so one bad entry doesn't stop the ones
    // after it.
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
         true, 0, 1},        {"pieces",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>pieces</key><array><dict><key>frame</key><string>{{0,0},{8,20}}</string><key>offset</key><string>{-16,0}</string></dict><dict><key>frame</key><string>{{10,0},{8,20}}</string><key>offset</key><string>{16,0}</string></dict></array><key>sourceSize</key><string>{40,20}</string></dict></dict>"
         "<key>metadata</key><dict><key>size</key><string>{64,64}</string></dict></dict></plist>",
         true, 1, 0},
        {"pieces and a frame of its own",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>pieces</key><array><dict><key>frame</key><string>{{0,0},{8,20}}</string><key>offset</key><string>{-16,0}</string></dict><dict><key>frame</key><string>{{10,0},{8,20}}</string><key>offset</key><string>{16,0}</string></dict></array><key>sourceSize</key><string>{40,20}</string><key>frame</key><string>{{0,0},{8,20}}</string></dict></dict>"
         "<key>metadata</key><dict><key>size</key><string>{64,64}</string></dict></dict></plist>",
         true, 0, 1},
        {"pieces without a source size",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>pieces</key><array><dict><key>frame</key><string>{{0,0},{8,20}}</string><key>offset</key><string>{-16,0}</string></dict><dict><key>frame</key><string>{{10,0},{8,20}}</string><key>offset</key><string>{16,0}</string></dict></array></dict></dict>"
         "<key>metadata</key><dict><key>size</key><string>{64,64}</string></dict></dict></plist>",
         true, 0, 1},
        {"pieces not an array",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>pieces</key><string>x</string><key>sourceSize</key><string>{40,20}</string></dict></dict>"
         "<key>metadata</key><dict><key>size</key><string>{64,64}</string></dict></dict></plist>",
         true, 0, 1},
        {"no pieces",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>pieces</key><array/><key>sourceSize</key><string>{40,20}</string></dict></dict>"
         "<key>metadata</key><dict><key>size</key><string>{64,64}</string></dict></dict></plist>",
         true, 0, 1},
        {"a piece not a dict",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>pieces</key><array><string>x</string></array><key>sourceSize</key><string>{40,20}</string></dict></dict>"
         "<key>metadata</key><dict><key>size</key><string>{64,64}</string></dict></dict></plist>",
         true, 0, 1},
        {"a piece outside the texture",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>pieces</key><array><dict><key>frame</key><string>{{60,0},{8,20}}</string><key>offset</key><string>{-16,0}</string></dict></array><key>sourceSize</key><string>{40,20}</string></dict></dict>"
         "<key>metadata</key><dict><key>size</key><string>{64,64}</string></dict></dict></plist>",
         true, 0, 1},
        {"a piece outside its picture",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>pieces</key><array><dict><key>frame</key><string>{{0,0},{8,20}}</string><key>offset</key><string>{-17,0}</string></dict></array><key>sourceSize</key><string>{40,20}</string></dict></dict>"
         "<key>metadata</key><dict><key>size</key><string>{64,64}</string></dict></dict></plist>",
         true, 0, 1},
        {"a piece without a rectangle",
         "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict><key>pieces</key><array><dict><key>offset</key><string>{0,0}</string></dict></array><key>sourceSize</key><string>{40,20}</string></dict></dict>"
         "<key>metadata</key><dict><key>size</key><string>{64,64}</string></dict></dict></plist>",
         true, 0, 1},
    };
    for (const SheetCase& c : cases) {
        // A new sheet for each case keeps the counts of one from adding to the next.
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

TEST(SpriteSheetReaderTest, ReadsPiecesAndWhetherThePictureIsPremultiplied) {
    const std::string frame = R"(<key>pieces</key><array>
      <dict><key>frame</key><string>{{0,0},{8,20}}</string><key>offset</key><string>{-16,0}</string></dict>
      <dict><key>frame</key><string>{{10,0},{8,10}}</string><key>offset</key><string>{16,-5}</string></dict>
    </array><key>sourceSize</key><string>{40,20}</string>)";
    // The three texts leave the mark out, set it to true and set it to false. Leaving it out must
    // read the same as false.
    for (const char* marked : {"", "<key>premultipliedAlpha</key><true/>", "<key>premultipliedAlpha</key><false/>"}) {
        const std::string text = "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a</key><dict>" + frame +
                                 "</dict></dict><key>metadata</key><dict>" + marked + "</dict></dict></plist>";
        SpriteSheet sheet;
        std::string error;
        ASSERT_TRUE(parseSpriteSheet(text.data(), text.size(), &sheet, &error)) << error;
        // The expected value comes from the text itself: only the marked string with "true" in it
        // should set the flag.
        EXPECT_EQ(sheet.premultipliedAlpha, std::strstr(marked, "true") != nullptr) << marked;
        ASSERT_EQ(sheet.frames.size(), 1u);
        const SpriteSheetFrame& f = sheet.frames[0];
        ASSERT_EQ(f.pieces.size(), 2u);
        EXPECT_EQ(f.pieces[1].rect, Rect(10, 0, 8, 10));
        // The reader keeps the file's own numbers and the order of the pieces. It doesn't apply
        // the content scale, so 16 and -5 are still pixels.
        EXPECT_EQ(f.pieces[1].offset, Vec2(16, -5));
        EXPECT_EQ(f.sourceSize, Size(40, 20));
        EXPECT_EQ(f.rect, f.pieces[0].rect) << "the first piece stands for the frame where one rectangle is asked for";
    }
}

// A frame of pieces: the sprite has the picture's size and one quad per piece, each where its
// offset puts it, mirrored with the sprite; batched, every piece is a quad of the batch.
TEST_F(SpriteTest, AFrameOfPiecesDrawsOneQuadPerPieceWhereItsOffsetPutsIt) {
    Texture2D* texture = cache()->getSpriteFrameByName("full.png")->getTexture();
    // A 40 x 20 pixel picture: a left strip 8 wide, a right strip 8 wide and 10 high at the bottom.
    SpriteFrame* frame =
        SpriteFrame::createWithPieces(texture, {{Rect(0, 0, 8, 20), Vec2(-16, 0)}, {Rect(8, 0, 8, 10), Vec2(16, -5)}},
                                      Size(40, 20));
    ASSERT_NE(frame, nullptr);
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(s, nullptr);
    // The size is the source size of 40 x 20 pixels in points, not the box around the pieces.
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    EXPECT_EQ(s->quadCount(), 2u);
    // With the anchor in the corner and an identity transform, the vertices come out in the
    // sprite's own points, counted from its lower left corner.
    s->setAnchorPoint(Vec2(0, 0));
    struct Case {
        bool flipX, flipY;
        Rect left, right;  // where each piece lands, points
    };
    // The right piece's centre is at 20 + 16 = 36 across and 10 - 5 = 5 up, so it covers pixels 32
    // to 40 and 0 to 10: points (16, 0), 4 x 5. Flipping y moves the centre to 15 up, which puts
    // the piece at 5 points; flipping x moves it to 4 across, which puts it at 0.
    for (const Case& c : {Case{false, false, Rect(0, 0, 4, 10), Rect(16, 0, 4, 5)},
                          Case{true, false, Rect(16, 0, 4, 10), Rect(0, 0, 4, 5)},
                          Case{false, true, Rect(0, 0, 4, 10), Rect(16, 5, 4, 5)}}) {
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        Quad q[2];
        for (size_t i = 0; i < 2; ++i) ASSERT_TRUE(s->computeQuad(AffineTransform::identity(), i, &q[i]));
        EXPECT_FALSE(s->computeQuad(AffineTransform::identity(), 2, &q[0])) << "no third piece";
        const Rect want[2] = {c.left, c.right};
        for (size_t i = 0; i < 2; ++i) {
            // bl stays the lower left corner on screen under a flip, so one comparison serves all
            // three cases; the mirroring within a piece shows only in its texture coordinates.
            EXPECT_EQ(q[i].bl.vertices, want[i].origin) << i << " flip " << c.flipX << c.flipY;
            EXPECT_EQ(q[i].tr.vertices, Vec2(want[i].getMaxX(), want[i].getMaxY())) << i;
        }
        // Texture corners follow the piece (and the flip): piece 1 spans texture pixels 8..16.
        const float tw = float(texture->getPixelsWide());
        EXPECT_FLOAT_EQ(c.flipX ? q[1].br.u : q[1].bl.u, 8.f / tw);
        EXPECT_FLOAT_EQ(c.flipX ? q[1].bl.u : q[1].br.u, 16.f / tw);
    }
    // A plain rectangle of the texture afterwards: one quad again.
    s->setTextureRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(s->quadCount(), 1u);

    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    scene->addChild(batch);
    for (int i = 0; i < 4; ++i) {
        Sprite* sp = Sprite::createWithSpriteFrame(frame);
        sp->setPosition(Vec2(60.f, 60.f));  // on screen: nothing culled
        // Three sprites go through the batch node and the fourth straight into the scene. They
        // still share one draw call, so the renderer joins neighbouring quads of one texture even
        // outside a batch node.
        if (i < 3) batch->addChild(sp);
        else scene->addChild(sp);
    }
    frames(1);
    const Renderer::FrameStats stats = Renderer::getInstance()->getFrameStats();
    EXPECT_EQ(stats.quads, 8u) << "two quads for each of four sprites";
    EXPECT_EQ(stats.drawCalls, 1u) << "all on one texture";
}

}  // namespace
}  // namespace kit_test
