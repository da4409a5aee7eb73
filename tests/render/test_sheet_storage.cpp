// How sheets may store their pictures, drawn through the off-screen view: a picture stored
// premultiplied draws exactly like the same picture stored straight, a frame stored as several
// pieces draws exactly like its whole picture, and sheets whose pictures are decoded side by
// side give what loading them one after another gives.
#include "base/log.h"
#include "nodes/layer_color.h"
#include "nodes/sprite.h"
#include "nodes/sprite_batch_node.h"
#include "nodes/sprite_frame.h"
#include "nodes/sprite_frame_cache.h"
#include "render/image_io.h"
#include "render/texture2d.h"
#include "scene_fixture.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

// A picture with soft edges, a gradient and see-through parts, so filtering and blending show.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // straight alpha, rows from the top
    uint8_t* at(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

// 48 x 40 pixels: two rock strips (left 0..13, right 36..47) around a clear shaft, each with a
// graded colour and a half-transparent rim on its shaft side; one bump at the left strip's
// bottom reaches into the shaft.
Picture wallPicture() {
    Picture p;
    p.w = 48;
    p.h = 40;
    p.px.assign(size_t(p.w) * p.h * 4, 0);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const int leftEdge = y >= 30 ? 20 : 12, rightEdge = 37;
            uint8_t a = 0;
            if (x < leftEdge || x > rightEdge) a = 255;
            else if (x == leftEdge || x == rightEdge) a = 120;
            if (!a) continue;
            uint8_t* q = p.at(x, y);
            q[0] = uint8_t(40 + x * 4);
            q[1] = uint8_t(200 - y * 4);
            q[2] = uint8_t((x * 7 + y * 5) % 200 + 30);
            q[3] = a;
        }
    return p;
}

// A piece of the picture: its rectangle in picture pixels (left, top, width, height) and
// where it is stored in the sheet.
struct Piece {
    int left, top, w, h;
    int sheetX, sheetY;
};

// The sheet texture: each piece copied with a 2-pixel border of its true neighbours in the
// picture (transparent beyond the picture), so filtering across a cut sees what it would see in
// the whole picture.
std::vector<uint8_t> sheetOf(const Picture& pic, const std::vector<Piece>& pieces, int sw, int sh,
                             bool premultiplied) {
    std::vector<uint8_t> out(size_t(sw) * sh * 4, 0);
    for (const Piece& pc : pieces)
        for (int y = -2; y < pc.h + 2; ++y)
            for (int x = -2; x < pc.w + 2; ++x) {
                const int px = pc.left + x, py = pc.top + y;
                if (px < 0 || py < 0 || px >= pic.w || py >= pic.h) continue;
                const uint8_t* from = pic.at(px, py);
                uint8_t* to = &out[(size_t(pc.sheetY + y) * sw + size_t(pc.sheetX + x)) * 4];
                std::copy(from, from + 4, to);
            }
    if (premultiplied) image_io::premultiply(out);
    return out;
}

std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

// Offset of a piece: its centre minus the picture's centre, y up, in pixels.
std::string offsetText(const Picture& pic, const Piece& pc) {
    char text[64];
    std::snprintf(text, sizeof text, "{%g,%g}", (2 * pc.left + pc.w - pic.w) / 2.0, (pic.h - 2 * pc.top - pc.h) / 2.0);
    return text;
}

// A sheet of one frame "wall.png", stored whole (one piece covering the picture) or in pieces.
std::string plistOf(const Picture& pic, const std::vector<Piece>& pieces, const std::string& texture, int sw,
                    int sh, const char* premultipliedKey) {
    std::string frame;
    if (pieces.size() == 1 && pieces[0].w == pic.w && pieces[0].h == pic.h) {
        frame = "<key>frame</key><string>" + rectText(pieces[0].sheetX, pieces[0].sheetY, pic.w, pic.h) +
                "</string><key>offset</key><string>{0,0}</string>";
    } else {
        frame = "<key>pieces</key><array>";
        for (const Piece& pc : pieces)
            frame += "<dict><key>frame</key><string>" + rectText(pc.sheetX, pc.sheetY, pc.w, pc.h) +
                     "</string><key>offset</key><string>" + offsetText(pic, pc) + "</string></dict>";
        frame += "</array>";
    }
    frame += "<key>sourceSize</key><string>{" + std::to_string(pic.w) + "," + std::to_string(pic.h) + "}</string>";
    std::string meta = "<key>textureFileName</key><string>" + texture + "</string><key>size</key><string>{" +
                       std::to_string(sw) + "," + std::to_string(sh) + "}</string>";
    if (premultipliedKey) meta += std::string("<key>premultipliedAlpha</key>") + premultipliedKey;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
           "<key>wall.png</key><dict>" + frame + "</dict></dict><key>metadata</key><dict>" + meta +
           "</dict></dict></plist>\n";
}

struct Pose {
    float x, y, scale, rotation;
    bool flipX, flipY;
    uint8_t opacity;
    Color3B tint;
};

// Whole, at fractions of a pixel, scaled, turned, flipped, faded and tinted.
const Pose kPoses[] = {
    {30, 40, 1, 0, false, false, 255, Color3B::white()},
    {30.3f, 40.6f, 1, 0, false, false, 255, Color3B::white()},
    {60.25f, 90.7f, 1.5f, 0, true, false, 200, Color3B(250, 200, 90)},
    {60, 90, 0.75f, 30, false, true, 255, Color3B::white()},
    {61.1f, 120.4f, 2.3f, -12, true, true, 128, Color3B::white()},
};

class SheetStorageTest : public SceneFixture {
protected:
    void TearDown() override {
        SpriteFrameCache::getInstance()->purge();
        SceneFixture::TearDown();
    }
    // Writes a sheet (png + plist) named base into the temp folder.
    std::string writeSheet(const std::string& base, const Picture& pic, const std::vector<Piece>& pieces,
                           bool premultiplied, const char* key) {
        const int sw = 64, sh = 64;
        const auto tex = sheetOf(pic, pieces, sw, sh, premultiplied);
        EXPECT_TRUE(image_io::writeFile(tmp.path() + base + ".png", tex.data(), sw, sh));
        EXPECT_TRUE(FileUtils::writeStringToFile(plistOf(pic, pieces, base + ".png", sw, sh, key),
                                                 tmp.path() + base + ".plist"));
        return tmp.path() + base + ".plist";
    }
    // The frame of a sheet drawn in every pose (directly, or through a batch node), read back.
    std::vector<uint8_t> draw(const std::string& plist, bool linear, bool batched) {
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        cache->purge();
        TextureCache::getInstance()->purge();
        EXPECT_TRUE(cache->addSpriteFramesWithFile(plist));
        SpriteFrame* sf = cache->getSpriteFrameByName("wall.png");
        EXPECT_NE(sf, nullptr);
        if (!sf) return {};
        if (linear) sf->getTexture()->setAntiAliasTexParameters();
        else sf->getTexture()->setAliasTexParameters();
        Scene* s = Scene::create();
        s->addChild(LayerColor::create(Color4B(30, 90, 160, 255)));
        Node* parent = s;
        if (batched) {
            parent = SpriteBatchNode::createWithTexture(sf->getTexture());
            s->addChild(parent);
        }
        for (const Pose& p : kPoses) {
            // Scaled under nearest sampling, pixel centres fall on texel edges, where either
            // texel is a right answer: those poses are compared filtered only.
            if (!linear && p.scale != 1.f) continue;
            Sprite* sp = Sprite::createWithSpriteFrame(sf);
            sp->setPosition(Vec2(p.x, p.y));
            sp->setScale(p.scale);
            sp->setRotation(p.rotation);
            sp->setFlipX(p.flipX);
            sp->setFlipY(p.flipY);
            sp->setOpacity(p.opacity);
            sp->setColor(p.tint);
            parent->addChild(sp);
        }
        return showScene(s);
    }
    // The frame of one sprite over the backdrop (of the backdrop alone when there is none).
    std::vector<uint8_t> showAlone(Sprite* sp) {
        Scene* s = Scene::create();
        s->addChild(LayerColor::create(Color4B(30, 90, 160, 255)));
        if (sp) {
            sp->setPosition(Vec2(40.3f, 60.6f));
            s->addChild(sp);
        }
        return showScene(s);
    }
    // The frame named "wall.png" shown alone (as the cache gives it now).
    std::vector<uint8_t> showWall() {
        Sprite* sp = Sprite::createWithSpriteFrameName("wall.png");
        EXPECT_NE(sp, nullptr);
        return showAlone(sp);
    }
    // Four sheets of the wall: a (straight), b (premultiplied, marked), c (other colours) and
    // broken (a whole header whose pixels do not follow, so it reads but cannot be decoded).
    struct SheetSet {
        std::string a, b, c, broken;
    };
    SheetSet writeSheetSet() {
        const Picture pic = wallPicture();
        const std::vector<Piece> whole = {{0, 0, pic.w, pic.h, 4, 4}};
        Picture other = pic;
        for (size_t i = 0; i < other.px.size(); i += 4) std::swap(other.px[i], other.px[i + 2]);
        SheetSet set;
        set.a = writeSheet("a", pic, whole, false, nullptr);
        set.b = writeSheet("b", pic, whole, true, "<true/>");
        set.c = writeSheet("c", other, whole, false, nullptr);
        const auto bytes = image_io::readFile(tmp.path() + "a.png");
        EXPECT_GT(bytes.size(), 64u);
        EXPECT_TRUE(FileUtils::writeStringToFile(std::string(bytes.begin(), bytes.begin() + std::min<size_t>(64, bytes.size())),
                                                 tmp.path() + "broken.png"));
        set.broken = tmp.path() + "broken.plist";
        EXPECT_TRUE(FileUtils::writeStringToFile(plistOf(pic, whole, "broken.png", 64, 64, nullptr), set.broken));
        return set;
    }
    // The scene run (in place of the one running), its frame read back.
    std::vector<uint8_t> showScene(Scene* s) {
        Director* d = Director::getInstance();
        if (d->getRunningScene()) d->replaceScene(s);
        else d->runWithScene(s);
        return frame();
    }
    // Pixels differing by more than tolerance in some channel.
    static size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance,
                            int* worst) {
        size_t n = 0;
        *worst = 0;
        if (a.size() != b.size()) return a.size() + b.size();
        for (size_t i = 0; i < a.size(); i += 4) {
            int d = 0;
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
            *worst = std::max(*worst, d);
            if (d > tolerance) ++n;
        }
        return n;
    }
    test_support::TempDir tmp;
};

TEST_F(SheetStorageTest, PiecesDrawWhatTheWholePictureDrew) {
    const Picture pic = wallPicture();
    const std::vector<Piece> whole = {{0, 0, pic.w, pic.h, 4, 4}};
    // Pieces cover every visible pixel and its clear neighbours (a filtered edge bleeds half a
    // texel into them) and do not overlap. The left strip is cut across above the bump into two
    // pieces that meet; the right strip keeps one clear column on its shaft side.
    const std::vector<Piece> pieces = {
        {0, 0, 14, 29, 4, 4}, {0, 29, 22, 11, 24, 4}, {36, 0, 12, 40, 24, 20},
    };
    const std::string wholePlist = writeSheet("whole", pic, whole, false, nullptr);
    const std::string piecesPlist = writeSheet("pieces", pic, pieces, false, nullptr);
    // Every pixel the pieces leave out is clear and has no visible neighbour.
    size_t covered = 0;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            bool in = false;
            for (const Piece& pc : pieces) in = in || (x >= pc.left && x < pc.left + pc.w && y >= pc.top && y < pc.top + pc.h);
            if (in) {
                ++covered;
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < pic.w && ny < pic.h) {
                        ASSERT_EQ(pic.at(nx, ny)[3], 0) << "left out: " << x << "," << y;
                    }
                }
        }
    EXPECT_LT(covered, size_t(pic.w * pic.h) * 3 / 4) << "the pieces spare the clear shaft";

    for (bool linear : {false, true})
        for (bool batched : {false, true}) {
            const auto a = draw(wholePlist, linear, batched);
            const auto b = draw(piecesPlist, linear, batched);
            int worst = 0;
            // Exact with nearest sampling; with linear filtering the pieces' own texture
            // coordinates may round a last bit differently from the whole quad's.
            EXPECT_EQ(differing(a, b, linear ? 1 : 0, &worst), 0u)
                << (linear ? "linear" : "nearest") << (batched ? ", batched" : "") << ": worst " << worst;
        }
    // The pieces are one draw call on their texture like the whole picture, one quad each.
    draw(piecesPlist, true, false);
    const auto stats = Renderer::getInstance()->getFrameStats();
    EXPECT_EQ(stats.quads, 1 + std::size(kPoses) * pieces.size()) << "the colour layer and a quad per piece";
    EXPECT_EQ(stats.drawCalls, 2u) << "the colour layer and the pieces";
}

TEST_F(SheetStorageTest, APremultipliedSheetDrawsLikeItsStraightOriginal) {
    const Picture pic = wallPicture();
    const std::vector<Piece> whole = {{0, 0, pic.w, pic.h, 4, 4}};
    struct Case {
        const char* name;
        bool stored, batched;
        const char* key;  // the metadata value, or none
    };
    const std::string straight = writeSheet("straight", pic, whole, false, nullptr);
    const auto want = draw(straight, true, false);
    const auto wantBatched = draw(straight, true, true);
    for (const Case& c : {Case{"marked premultiplied", true, false, "<true/>"},
                          Case{"marked premultiplied, batched", true, true, "<true/>"},
                          Case{"marked straight", false, false, "<false/>"}}) {
        const std::string plist = writeSheet(std::string("s") + (c.stored ? "p" : "s") + (c.batched ? "b" : ""), pic,
                                             whole, c.stored, c.key);
        int worst = 0;
        EXPECT_EQ(differing(draw(plist, true, c.batched), c.batched ? wantBatched : want, 0, &worst), 0u)
            << c.name << ": worst " << worst;
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("wall.png")->getTexture()->isFilePremultiplied(),
                  c.stored)
            << c.name;
    }
    // A premultiplied picture read as straight (the key missing) is premultiplied twice: its
    // soft rim darkens. The key is what tells them apart.
    const std::string unmarked = writeSheet("unmarked", pic, whole, true, nullptr);
    int worst = 0;
    EXPECT_GT(differing(draw(unmarked, true, false), want, 0, &worst), 0u);
}

TEST_F(SheetStorageTest, SheetsDecodedSideBySideGiveWhatOneAfterAnotherGives) {
    // The later sheets hold a frame of the same name, so the last one added shows.
    const SheetSet set = writeSheetSet();
    ASSERT_FALSE(HasFailure());
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    const std::vector<SpriteFrameCache::SheetFiles> sheets = {
        {set.a, ""}, {tmp.path() + "missing.plist", ""}, {set.b, ""}, {set.broken, ""}, {set.c, ""}, {set.a, ""}};
    std::vector<bool> oneByOne;
    for (const auto& sh : sheets) oneByOne.push_back(cache->addSpriteFramesWithFile(sh.plist));
    const auto wantShot = showWall();
    const size_t wantFrames = cache->getSpriteFrameCount();
    const size_t wantTextures = TextureCache::getInstance()->getTextureCount();
    cache->purge();
    TextureCache::getInstance()->purge();

    EXPECT_EQ(cache->addSpriteFramesWithFiles(sheets), oneByOne);
    EXPECT_EQ(oneByOne, (std::vector<bool>{true, false, true, true, true, true}))
        << "a picture that does not decode still gives its frames (drawn as nothing), as before";
    EXPECT_EQ(cache->getSpriteFrameCount(), wantFrames);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), wantTextures);
    int worst = 0;
    EXPECT_EQ(differing(showWall(), wantShot, 0, &worst), 0u) << "the last sheet's frame shows: worst " << worst;

    // The textures side by side: one per file, in the order asked, the cached one when asked
    // again, none for a file that is missing or no picture; their memory is counted.
    TextureCache* textures = TextureCache::getInstance();
    textures->purge();
    const auto got = textures->addImages({{tmp.path() + "a.png", false},
                                          {tmp.path() + "none.png", false},
                                          {tmp.path() + "b.png", true},
                                          {tmp.path() + "a.png", false},
                                          {tmp.path() + "broken.png", false}});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_NE(got[0], nullptr);
    EXPECT_EQ(got[1], nullptr);
    EXPECT_NE(got[2], nullptr);
    EXPECT_EQ(got[3], got[0]);
    EXPECT_NE(got[4], nullptr) << "a header that reads is a texture; its decode fails and draws nothing";
    EXPECT_TRUE(got[2]->isFilePremultiplied());
    EXPECT_NE(got[0]->getName(), 0u) << "uploaded on this thread";
    EXPECT_EQ(textures->getTotalBytes(), 64u * 64u * 4u * 3u);
}

// Sheets whose pictures are decoded on worker threads and uploaded between frames draw what
// sheets decoded at once draw; their sizes are known at once, nothing is uploaded before a frame
// asks, a frame that draws one early takes it then, and between frames one goes up a call.
TEST_F(SheetStorageTest, SheetsDecodedLaterDrawWhatSheetsDecodedAtOnceDraw) {
    const SheetSet set = writeSheetSet();
    ASSERT_FALSE(HasFailure());
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    TextureCache* textures = TextureCache::getInstance();
    const std::vector<SpriteFrameCache::SheetFiles> sheets = {{set.a, ""}, {set.b, ""}, {set.broken, ""}, {set.c, ""}};
    const std::vector<bool> now = cache->addSpriteFramesWithFiles(sheets);
    const auto wantShot = showWall();
    cache->purge();
    textures->purge();

    EXPECT_EQ(cache->addSpriteFramesWithFiles(sheets, true), now);
    ASSERT_EQ(textures->getDecodingCount(), 4u);
    Texture2D* shown = cache->getSpriteFrameByName("wall.png")->getTexture();
    EXPECT_EQ(shown->getPixelsWide(), 64) << "the size comes from the header, at once";
    EXPECT_EQ(shown->getName(), 0u) << "nothing uploaded before a frame";
    EXPECT_TRUE(shown->isDecodePending());
    int worst = 0;
    EXPECT_EQ(differing(showWall(), wantShot, 0, &worst), 0u) << "worst " << worst;
    EXPECT_FALSE(shown->isDecodePending()) << "drawn, so taken in that frame";
    EXPECT_NE(shown->getName(), 0u);

    // Between frames: one upload a call, the first decoded in the order asked; the broken
    // picture ends its decode as nothing (logged) and draws nothing.
    cache->purge();
    textures->purge();
    const std::vector<Texture2D*> got = textures->addImagesDecodedLater(
        {{tmp.path() + "a.png", false}, {tmp.path() + "none.png", false}, {tmp.path() + "b.png", true},
         {tmp.path() + "a.png", false}, {tmp.path() + "broken.png", false}});
    ASSERT_EQ(got.size(), 5u);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[1], nullptr);
    ASSERT_NE(got[2], nullptr);
    EXPECT_EQ(got[3], got[0]);
    ASSERT_NE(got[4], nullptr);
    EXPECT_TRUE(got[2]->isFilePremultiplied());
    EXPECT_EQ(textures->getDecodingCount(), 3u);
    for (Texture2D* t : {got[0], got[2], got[4]})
        while (!t->isDecodeDone()) std::this_thread::yield();  // (a wait for a thread, not a timing)
    ScopedLogCapture log;
    EXPECT_TRUE(textures->uploadDecoded());
    EXPECT_NE(got[0]->getName(), 0u);
    EXPECT_EQ(got[2]->getName(), 0u) << "one a call";
    EXPECT_EQ(textures->getDecodingCount(), 2u);
    EXPECT_TRUE(textures->uploadDecoded());
    EXPECT_TRUE(textures->uploadDecoded());
    EXPECT_FALSE(textures->uploadDecoded()) << "nothing left";
    EXPECT_NE(got[2]->getName(), 0u);
    EXPECT_EQ(got[4]->getName(), 0u);
    EXPECT_FALSE(got[4]->isDecodePending());
    EXPECT_TRUE(log.contains("cannot decode " + tmp.path() + "broken.png"));
    EXPECT_EQ(textures->getTotalBytes(), 64u * 64u * 4u * 3u);

    // Dropped while its decode runs: nothing waits, nothing is uploaded later.
    textures->purge();
    ASSERT_NE(textures->addImagesDecodedLater({{tmp.path() + "c.png", false}}).front(), nullptr);
    textures->purge();
    EXPECT_EQ(textures->getDecodingCount(), 0u);
    EXPECT_FALSE(textures->uploadDecoded());
}

// Pictures decoded later go through one worker, in the order asked; a frame that needs one before
// its turn decodes it there (or waits for the decode under way). Needed in the opposite order,
// with some dropped while they wait, each still draws its own pixels and the worker goes on.
TEST_F(SheetStorageTest, PicturesNeededBeforeTheirTurnDrawTheirOwnPixels) {
    const Picture pic = wallPicture();
    Picture other = pic;
    for (size_t i = 0; i < other.px.size(); i += 4) std::swap(other.px[i], other.px[i + 2]);
    const std::vector<Piece> whole = {{0, 0, pic.w, pic.h, 4, 4}};
    std::vector<TextureCache::ImageFile> files;
    for (int i = 0; i < 8; ++i) {
        writeSheet("q" + std::to_string(i), i % 2 ? other : pic, whole, false, nullptr);
        files.push_back({tmp.path() + "q" + std::to_string(i) + ".png", false});
    }
    auto show = [&](Texture2D* texture) { return showAlone(Sprite::createWithTexture(texture)); };
    TextureCache* textures = TextureCache::getInstance();
    const std::vector<uint8_t> want[2] = {show(textures->addImage(files[0].name)), show(textures->addImage(files[1].name))};
    ASSERT_NE(want[0], want[1]);
    textures->purge();

    for (int round = 0; round < 3; ++round) {
        const std::vector<Texture2D*> got = textures->addImagesDecodedLater(files);
        ASSERT_EQ(got.size(), files.size());
        for (Texture2D* t : got) ASSERT_NE(t, nullptr);
        // Two dropped while they wait (or while their decode runs): nobody waits for them.
        textures->removeTexture(got[1]);
        textures->removeTexture(got[4]);
        for (int i = 7; i >= 0; --i) {
            if (i == 1 || i == 4) continue;
            int worst = 0;
            EXPECT_EQ(differing(show(got[size_t(i)]), want[i % 2], 0, &worst), 0u) << "round " << round << ", picture " << i;
            EXPECT_FALSE(got[size_t(i)]->isDecodePending());
        }
        EXPECT_EQ(textures->getDecodingCount(), 0u);
        textures->purge();
    }
}

}  // namespace
}  // namespace kit
