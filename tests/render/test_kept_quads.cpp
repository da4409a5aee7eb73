// A sprite keeps its world quads between draws and makes them again when, and only when, what
// they are made of changes: the transform, the frame (texture, rectangle, flip), the colour or
// the opacity. A kept quad that is stale would draw the picture where it was; each case changes
// one thing and compares against quads made from scratch.
#include "base/autorelease_pool.h"
#include "core/director.h"
#include "nodes/sprite.h"
#include "nodes/sprite_frame.h"
#include "render/renderer.h"
#include "render/texture2d.h"
#include "test_images.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kit {
namespace {

bool sameQuad(const Quad& a, const Quad& b) {
    const V2F_C4B_T2F* x[4] = {&a.bl, &a.br, &a.tl, &a.tr};
    const V2F_C4B_T2F* y[4] = {&b.bl, &b.br, &b.tl, &b.tr};
    for (int i = 0; i < 4; ++i)
        if (!(x[i]->vertices == y[i]->vertices) || !(x[i]->colors == y[i]->colors) || x[i]->u != y[i]->u ||
            x[i]->v != y[i]->v)
            return false;
    return true;
}

struct Change {
    const char* name;
    std::function<void(Sprite*, Texture2D* other, AffineTransform* world)> apply;
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class KeptQuadsTest : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override {
        Director::getInstance()->setContentScaleFactor(2.f);
        const auto px = testimg::solid(16, 8, 255, 255, 255, 255);
        texture = Texture2D::createWithPixels(px.data(), 16, 8, true);
        const auto larger = testimg::solid(32, 32, 255, 255, 255, 255);  // its own pixels: 32 x 32 of them
        other = Texture2D::createWithPixels(larger.data(), 32, 32, true);
        sprite = Sprite::createWithTexture(texture, Rect(0, 0, 4, 4));
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(10.f, 20.f);
        world = AffineTransform::identity();
    }
    // The quads the sprite draws with now, and the same made from scratch.
    void expectFresh(const char* when) {
        size_t n = 0;
        const Quad* kept = sprite->worldQuads(world.concat(sprite->nodeToParentTransform()), &n);
        ASSERT_EQ(n, sprite->quadCount()) << when;
        for (size_t i = 0; i < n; ++i) {
            Quad fresh;
            ASSERT_TRUE(sprite->computeQuad(world.concat(sprite->nodeToParentTransform()), i, &fresh));
            EXPECT_TRUE(sameQuad(kept[i], fresh)) << when << ": quad " << i << " is stale";
        }
    }
    AutoreleasePool pool;
    Texture2D* texture = nullptr;
    Texture2D* other = nullptr;
    Sprite* sprite = nullptr;
    AffineTransform world;
};

TEST_P(KeptQuadsTest, AChangeMakesThemAgain) {
    expectFresh("first");
    size_t n = 0;
    const Quad before = *sprite->worldQuads(world.concat(sprite->nodeToParentTransform()), &n);
    GetParam().apply(sprite, other, &world);
    expectFresh(GetParam().name);
    const Quad after = *sprite->worldQuads(world.concat(sprite->nodeToParentTransform()), &n);
    EXPECT_FALSE(sameQuad(before, after)) << "the change shows in the quad";
}

const Change kChanges[] = {
    {"moved", [](Sprite* s, Texture2D*, AffineTransform*) { s->setPosition(11.f, 20.f); }},
    {"scaled", [](Sprite* s, Texture2D*, AffineTransform*) { s->setScale(2.f); }},
    {"rotated", [](Sprite* s, Texture2D*, AffineTransform*) { s->setRotation(30.f); }},
    {"parent_moved", [](Sprite*, Texture2D*, AffineTransform* w) { *w = AffineTransform::translation(5.f, 0.f); }},
    {"tinted", [](Sprite* s, Texture2D*, AffineTransform*) { s->setColor(Color3B(255, 0, 0)); }},
    {"faded", [](Sprite* s, Texture2D*, AffineTransform*) { s->setOpacity(100); }},
    {"flipped", [](Sprite* s, Texture2D*, AffineTransform*) { s->setFlipX(true); }},
    {"other_rect", [](Sprite* s, Texture2D*, AffineTransform*) { s->setTextureRect(Rect(2, 0, 4, 4)); }},
    {"other_texture",
     [](Sprite* s, Texture2D* t, AffineTransform*) { s->setSpriteFrame(SpriteFrame::create(t, Rect(0, 0, 8, 8))); }},
};
INSTANTIATE_TEST_SUITE_P(Changes, KeptQuadsTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(KeptQuadsTest, NothingChangedKeepsThem) {
    size_t n = 0;
    const AffineTransform m = world.concat(sprite->nodeToParentTransform());
    const Quad* first = sprite->worldQuads(m, &n);
    const Quad copy = *first;
    const Quad* second = sprite->worldQuads(m, &n);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(sameQuad(copy, *second));
    sprite->setOpacity(sprite->getOpacity());  // the same values again
    sprite->setPosition(sprite->getPosition());
    EXPECT_TRUE(sameQuad(copy, *sprite->worldQuads(world.concat(sprite->nodeToParentTransform()), &n)));
}

}  // namespace
}  // namespace kit
