// Textures and the cache without GL: sizes come from the file header.
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"
#include "test_images.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kit {
namespace {

// Checks texture creation and the shared texture cache with no GL context, using small picture
// files written to a temporary folder. New textures are held by the fixture's pool, the cache adds
// a reference of its own, and clearing the pool leaves the cache as the holder. TearDown empties
// the cache before the pool and the folder are destroyed, so no test finds the textures of
// another.
class TextureTest : public ::testing::Test {
protected:
    void TearDown() override { TextureCache::getInstance()->purge(); }
    AutoreleasePool pool;
    test_support::TempDir tmp;
    // Declared after tmp because members are initialised in order. File names are appended
    // directly, with no separator added.
    std::string dir = tmp.path();
};

TEST_F(TextureTest, SizeIsKnownWithoutAContext) {
    const std::string png = testimg::writePng(dir, "wide.png", testimg::solid(37, 11, 1, 2, 3, 255), 37, 11);
    const std::string jpg = dir + "photo.jpg";
    const auto px = testimg::solid(20, 30, 9, 9, 9, 255);
    // Only the size of this picture is checked, since JPEG does not keep pixels exactly.
    ASSERT_TRUE(image_io::writeFile(jpg, px.data(), 20, 30));
    struct Case { std::string path; int w, h; };
    for (const Case& c : {Case{png, 37, 11}, Case{jpg, 20, 30}}) {
        Texture2D* t = Texture2D::createWithFile(c.path);
        ASSERT_NE(t, nullptr) << c.path;
        EXPECT_EQ(t->getPixelsWide(), c.w);
        EXPECT_EQ(t->getPixelsHigh(), c.h);
        EXPECT_EQ(t->getPath(), c.path);
        EXPECT_EQ(t->getName(), 0u) << "no GL name without a context";
        // This holds for the JPEG too, although it has no alpha channel.
        EXPECT_TRUE(t->hasPremultipliedAlpha());
    }
}

TEST_F(TextureTest, FilesThatAreNotPicturesGiveNull) {
    const std::string text = dir + "not.png";
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(text) << "this is not a PNG";
    const std::string truncated = dir + "cut.png";
    {
        const std::string good = testimg::writePng(dir, "good.png", testimg::solid(8, 8, 0, 0, 0, 255), 8, 8);
        const auto bytes = image_io::readFile(good);
        // Ten bytes hold the 8 byte PNG signature and only 2 more, so the file starts like a PNG
        // but its size cannot be read.
        std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 10);
    }
    ScopedLogCapture logs;
    EXPECT_EQ(Texture2D::createWithFile(text), nullptr);
    EXPECT_EQ(Texture2D::createWithFile(truncated), nullptr);
    EXPECT_EQ(Texture2D::createWithFile(dir + "missing.png"), nullptr);
    EXPECT_TRUE(logs.contains("not a readable picture"));
    // A failed load must leave no entry behind, which the count of 0 confirms.
    EXPECT_EQ(TextureCache::getInstance()->addImage(text), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
}

TEST_F(TextureTest, PixelTexturesRejectBadInput) {
    const auto px = testimg::solid(2, 2, 0, 0, 0, 0);
    EXPECT_EQ(Texture2D::createWithPixels(nullptr, 2, 2, true), nullptr);
    EXPECT_EQ(Texture2D::createWithPixels(px.data(), 0, 2, true), nullptr);
    Texture2D* t = Texture2D::createWithPixels(px.data(), 2, 2, false);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->hasPremultipliedAlpha());
    EXPECT_EQ(t->getPath(), "");
}

TEST_F(TextureTest, CacheSharesOneTexturePerFileAndDropsUnusedOnes) {
    auto* cache = TextureCache::getInstance();
    const std::string p1 = testimg::writePng(dir, "a.png", testimg::solid(4, 4, 255, 0, 0, 255), 4, 4);
    const std::string p2 = testimg::writePng(dir, "b.png", testimg::solid(8, 2, 0, 255, 0, 255), 8, 2);
    Texture2D* a = cache->addImage(p1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache->addImage(p1), a);
    EXPECT_EQ(cache->getTextureForKey(p1), a);
    Texture2D* b = cache->addImage(p2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPixelsWide(), 8);
    EXPECT_EQ(cache->getTextureCount(), 2u);

    pool.clear();  // the frame ends: only the cache holds them now
    a->retain();   // a sprite still shows a
    // Here a has two references, the cache's and the one just taken, while b has only the cache's
    // and is destroyed. The pointer b must not be used from here on, so the checks look it up by
    // key.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey(p1), a);
    EXPECT_EQ(cache->getTextureForKey(p2), nullptr);
    EXPECT_EQ(Texture2D::liveTextures().size(), 1u) << "b is gone";

    // This gives up the cache's reference only. The texture lives on until the release below takes
    // its count from 1 to 0.
    cache->removeTexture(a);
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
    EXPECT_TRUE(Texture2D::liveTextures().empty());
}

TEST_F(TextureTest, MissingNamesAreLoggedAndNotCached) {
    ScopedLogCapture logs;
    EXPECT_EQ(TextureCache::getInstance()->addImage("no_such_picture_anywhere.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage(""), nullptr);
    EXPECT_TRUE(logs.contains("no_such_picture_anywhere.png"));
}

}  // namespace
}  // namespace kit
