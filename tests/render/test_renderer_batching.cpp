// Batching and counters without a GL context: the figures must be exactly what GL would get.
#include "base/autorelease_pool.h"
#include "render/renderer.h"
#include "render/texture2d.h"
#include "test_images.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <ostream>
#include <string>
#include <vector>

namespace kit {
namespace {

// Sets only the corner positions and leaves every other part of the quad as Quad itself makes it.
// The side is one point, so quads placed 1 apart touch, quads placed 0.5 apart overlap, and each
// covers exactly 1 square point, which keeps the expected counts easy to work out by hand.
Quad unitQuad(float x, float y) {
    Quad q;
    q.bl.vertices = {x, y};
    q.br.vertices = {x + 1, y};
    q.tl.vertices = {x, y + 1};
    q.tr.vertices = {x + 1, y + 1};
    return q;
}

// Each test gets a new fixture with a frame already begun, so a test body can draw at once and
// then call finish(). A test that measures several frames must call beginFrame itself before each
// further one.
class BatchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp at once, and googletest then skips the test body, so
        // no test goes on to draw with null textures or without a frame begun.
        ASSERT_FALSE(r->hasContext()) << "these tests run without GL";
        const auto px = testimg::solid(4, 4, 255, 255, 255, 255);
        // Two textures with the same pixels, so any batch break between a and b comes from their
        // being different textures, not from different content.
        a = Texture2D::createWithPixels(px.data(), 4, 4, true);
        b = Texture2D::createWithPixels(px.data(), 4, 4, true);
        // 320 x 480 design points on 640 x 960 pixels is 2 pixels a point each way, so 1 square
        // point is 4 pixels. The fill tests depend on this factor.
        r->beginFrame(Size(320, 480), Size(640, 960));
    }
    // endFrame submits what is still queued, so the figures include the last open batch without a
    // flush by the test. The stats must be read after it: before that, getFrameStats still gives
    // the previous frame's.
    Renderer::FrameStats finish() {
        r->endFrame();
        return r->getFrameStats();
    }
    // A member, so it is in place before SetUp creates the textures and lasts until the test is
    // over.
    AutoreleasePool pool;
    // Taken from getInstance(), not built by the fixture, so a new fixture does not by itself undo
    // state a test has set on it. That is why tests which set a shader override clear it again.
    Renderer* r = Renderer::getInstance();
    Texture2D* a = nullptr;
    Texture2D* b = nullptr;
};

TEST_F(BatchingTest, SameTextureShaderBlendIsOneCall) {
    for (int i = 0; i < 200; ++i) {
        const Quad q = unitQuad(float(i), 0);
        r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    }
    const auto s = finish();
    EXPECT_EQ(s.drawCalls, 1u);
    EXPECT_EQ(s.quads, 200u);
    EXPECT_EQ(s.vertices, 800u);
}

TEST_F(BatchingTest, AlternatingTexturesBreakBatchesOnlyWhereTheyOverlap) {
    // Overlapping quads of alternating textures: one call per change, in order.
    for (int i = 0; i < 10; ++i) {
        // Each quad overlaps its neighbour by half a point: number 1 covers x 0.5 to 1.5 and
        // number 2 covers 1 to 2. Number 2 therefore lies on a quad of the other texture and
        // cannot move back into the earlier batch without changing the picture.
        const Quad q = unitQuad(float(i) * 0.5f, 0);
        r->drawQuads(i % 2 ? b : a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    }
    EXPECT_EQ(finish().drawCalls, 10u);
    // Side by side (touching edges share no pixel): one call per texture, as blocks and enemies
    // of one z-order on different sheets are.
    r->beginFrame(Size(320, 480), Size(640, 960));
    for (int i = 0; i < 10; ++i) {
        // Quad 2 covers x 2 to 3 and only touches quad 1 of the other texture, so it may join the
        // batch of quad 0 although another batch was opened in between. The even quads gather in
        // one call, the odd ones in the other.
        const Quad q = unitQuad(float(i), 0);
        r->drawQuads(i % 2 ? b : a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    }
    EXPECT_EQ(finish().drawCalls, 2u);
    // a a a b b a, all on one spot: 3 calls.
    r->beginFrame(Size(320, 480), Size(640, 960));
    for (Texture2D* t : {a, a, a, b, b, a}) {
        const Quad q = unitQuad(0, 0);
        r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    }
    auto s = finish();
    EXPECT_EQ(s.drawCalls, 3u);
    EXPECT_EQ(s.quads, 6u);
    // a, then b under where the next a goes, then that a: it must stay above b (3 calls); an a
    // elsewhere joins the first batch.
    r->beginFrame(Size(320, 480), Size(640, 960));
    const Quad left = unitQuad(0, 0), right = unitQuad(5, 5);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &left, 1);
    r->drawQuads(b, BlendFunc::ALPHA_PREMULTIPLIED, &right, 1);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &left, 1);
    EXPECT_EQ(finish().drawCalls, 2u) << "b does not overlap the second a";
    r->beginFrame(Size(320, 480), Size(640, 960));
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &left, 1);
    r->drawQuads(b, BlendFunc::ALPHA_PREMULTIPLIED, &left, 1);
    // This one is clear of b at the left spot, so it joins the first batch. The next a does lie on
    // b and has to open a third, even though the submission just before it had the same key.
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &right, 1);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &left, 1);
    EXPECT_EQ(finish().drawCalls, 3u) << "the last a lies on b";
}

TEST_F(BatchingTest, WhatLiesOutsideTheDestinationIsDropped) {
    // The frame spans 320 x 480 points.
    const Quad inside = unitQuad(10, 10), edge = unitQuad(319.5f, 479.5f);
    // One quad beyond each side: left, right, below and above. They go in as a single run, so
    // culling has to be decided quad by quad, not once for the call.
    const Quad cases[] = {unitQuad(-2, 10), unitQuad(321, 10), unitQuad(10, -2), unitQuad(10, 481)};
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &inside, 1);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &edge, 1);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, cases, 4);
    // Primitives are culled too and share the counter: 4 quads and this rectangle make the 5
    // below. As it is dropped, it opens no colour batch and the frame stays at one call.
    r->drawSolidRect({-30, -30}, {-20, -20}, Color4F(1, 1, 1, 1));
    const auto s = finish();
    EXPECT_EQ(s.drawCalls, 1u);
    EXPECT_EQ(s.quads, 2u);
    EXPECT_EQ(s.culled, 5u);
    // This rectangle ends at (1, 1), just inside the frame. The next ends at (-1, -1), and the
    // last starts at x 330, past the width of 320.
    EXPECT_TRUE(r->isVisible(Rect(-5, -5, 6, 6)));
    EXPECT_FALSE(r->isVisible(Rect(-5, -5, 4, 4)));
    EXPECT_FALSE(r->isVisible(Rect(330, 0, 10, 10)));
}

TEST_F(BatchingTest, EachKeyChangeBreaksTheBatch) {
    const Quad q = unitQuad(0, 0);
    struct Step {
        const char* what;
        // Run by the loop below after the base quad is queued, not when the table is built. The
        // lambdas capture by reference, so q has to outlive the table.
        std::function<void()> submit;
        unsigned calls;  // expected calls after the base quad and this one
    };
    const std::vector<Step> steps = {
        {"same key", [&] { r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1); }, 1},
        {"other blend", [&] { r->drawQuads(a, BlendFunc::ADDITIVE, &q, 1); }, 2},
        {"other shader", [&] { r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, ShaderKind::TextureAlphaTest, 0.5f); }, 2},
        {"colour shader", [&] { r->drawQuads(nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, ShaderKind::Color); }, 2},
        {"explicit flush", [&] { r->flush(); r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1); }, 2},
        {"threshold ignored without alpha test", [&] { r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, ShaderKind::TextureColor, 0.3f); }, 1},
        // The same key as the last submission goes on with its batch only while that is the
        // last one and is still of that key.
        {"a colour rect on it, then the same key",
         [&] {
             // The rectangle covers the same unit square as q, so the following quad must stay
             // above it and cannot go back to the base batch: base, rectangle, quad.
             r->drawSolidRect({0, 0}, {1, 1}, Color4F(1, 0, 0, 1));
             r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
         },
         3},
        {"flushed, a colour rect, then the same key",
         [&] {
             r->flush();
             r->drawSolidRect({0, 0}, {1, 1}, Color4F(1, 0, 0, 1));
             r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
         },
         3},
        {"flushed, an overlaid quad, then the same key as a run",
         [&] {
             r->flush();
             // Even an Overlay with nothing set makes a different key from a plain drawQuads. The
             // run after it has one quad on the overlaid one and one elsewhere, and both go into a
             // single third call.
             r->drawOverlaidQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Overlay());
             const Quad two[2] = {q, unitQuad(3, 3)};
             r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, two, 2);
         },
         3},
        // Under the override the same arguments make an alpha-test key: it matches the
        // explicit one.
        {"overridden, then the same arguments",
         [&] {
             r->setShaderOverride(ShaderKind::TextureAlphaTest, 0.5f);
             r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
             r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, ShaderKind::TextureAlphaTest, 0.5f);
             // Cleared within the step because the loop goes on using the same renderer: left set,
             // the override would change the keys of the base quads in later steps.
             r->clearShaderOverride();
         },
         2},
        {"a colour rect elsewhere, then the same key", [&] {
             // Away from q, unlike the rectangles in the steps above, so the last quad can still
             // join the base batch beneath it and only the rectangle adds a call.
             r->drawSolidRect({5, 5}, {6, 6}, Color4F(1, 0, 0, 1));
             r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
         },
         2},
    };
    for (const Step& s : steps) {
        // A frame for each step, so no batch is carried over and each expected count stands on its
        // own.
        r->beginFrame(Size(320, 480), Size(640, 960));
        r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
        s.submit();
        EXPECT_EQ(finish().drawCalls, s.calls) << s.what;
    }
    // Two alpha-test runs with different thresholds are two calls, equal thresholds one.
    r->beginFrame(Size(320, 480), Size(640, 960));
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, ShaderKind::TextureAlphaTest, 0.5f);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, ShaderKind::TextureAlphaTest, 0.5f);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, ShaderKind::TextureAlphaTest, 0.25f);
    EXPECT_EQ(finish().drawCalls, 2u);
}

TEST_F(BatchingTest, PrimitivesShareTheColourBatch) {
    r->drawSolidRect({0, 0}, {10, 10}, Color4F(1, 0, 0, 1));
    r->drawLine({0, 0}, {10, 10}, Color4F(0, 1, 0, 1), 2.f);
    const Vec2 tri[3] = {{0, 0}, {5, 0}, {0, 5}};
    r->drawPolygon(tri, 3, Color4F(0, 0, 1, 1), 1.f, Color4F(1, 1, 1, 1));  // fill + 3 edges
    r->drawCircle({50, 50}, 10, Color4F(1, 1, 1, 1), true, 16);
    // A LayerColor-style colour quad joins the same batch.
    const Quad q = unitQuad(0, 0);
    // The blend has to be the one the primitives above use by default, or this quad would open a
    // second batch.
    r->drawQuads(nullptr, BlendFunc::ALPHA_NON_PREMULTIPLIED, &q, 1, ShaderKind::Color);
    const auto s = finish();
    EXPECT_EQ(s.drawCalls, 1u);
    EXPECT_EQ(s.quads, 1u);  // only drawQuads counts quads
    EXPECT_EQ(s.vertices, 4u + 4u + (3u + 3u * 4u) + 16u + 4u);
}

// Covers a line of no length, a line of no width, a polygon of two corners, and null data. The
// null cases pass a count above 0, so the count alone cannot be what rejects them.
TEST_F(BatchingTest, DegeneratePrimitivesDrawNothing) {
    r->drawLine({3, 3}, {3, 3}, Color4F(1, 1, 1, 1));
    r->drawLine({0, 0}, {3, 3}, Color4F(1, 1, 1, 1), 0.f);
    const Vec2 two[2] = {{0, 0}, {1, 1}};
    r->drawPolygon(two, 2, Color4F(1, 1, 1, 1), 0.f, Color4F(1, 1, 1, 1));
    r->drawPolygon(nullptr, 5, Color4F(1, 1, 1, 1), 1.f, Color4F(1, 1, 1, 1));
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, nullptr, 3);
    const auto s = finish();
    EXPECT_EQ(s.drawCalls, 0u);
    EXPECT_EQ(s.vertices, 0u);
}

TEST_F(BatchingTest, LongRunsSplitAtTheSixteenBitIndexLimit) {
    // 16383 quads use 65532 vertices, and one more would pass the limit. The other 3617 go into
    // the second call. Both keep the same key, so only the size of the run causes the split.
    std::vector<Quad> quads(20000, unitQuad(0, 0));
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), quads.size());
    const auto s = finish();
    EXPECT_EQ(s.drawCalls, 2u);  // 16383 quads fit in 65535 vertices
    EXPECT_EQ(s.quads, 20000u);
    EXPECT_EQ(s.vertices, 80000u);
}

TEST_F(BatchingTest, StencilAndTargetChangesEndTheBatch) {
    const Quad q = unitQuad(0, 0);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    r->setStencilState(r->getStencilState());  // no change: no flush
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    StencilState s = r->getStencilState();
    s.enabled = true;
    s.func = GL_EQUAL;
    r->setStencilState(s);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    // Going back to the default state is a change as well, so it ends the stencilled batch. The
    // calls hold 2, 1 and 1 quads.
    r->setStencilState(StencilState());
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    const auto st = finish();
    EXPECT_EQ(st.drawCalls, 3u);
    EXPECT_EQ(st.quads, 4u);
    EXPECT_EQ(r->getStencilBits(), 0) << "no context, no stencil";
}

TEST_F(BatchingTest, ShaderOverrideTurnsTexturedQuadsIntoAlphaTest) {
    const Quad q = unitQuad(0, 0);
    r->setShaderOverride(ShaderKind::TextureAlphaTest, 0.5f);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    // Explicit alpha test with the same threshold matches the overridden key.
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, ShaderKind::TextureAlphaTest, 0.5f);
    r->clearShaderOverride();
    // The same arguments as the first quad, but with the override gone they make a plain textured
    // key again, hence the second call.
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    EXPECT_EQ(finish().drawCalls, 2u);
}

TEST_F(BatchingTest, CountersBelongToTheFinishedFrame) {
    const Quad q = unitQuad(0, 0);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    EXPECT_EQ(r->getCurrentStats().drawCalls, 0u) << "the open batch is not counted yet";
    r->flush();
    EXPECT_EQ(r->getCurrentStats().drawCalls, 1u);
    // The batch was already sent by the flush, so ending the frame adds no second call for it.
    EXPECT_EQ(finish().drawCalls, 1u);
    r->beginFrame(Size(320, 480), Size(640, 960));
    EXPECT_EQ(r->getFrameStats().drawCalls, 1u) << "last frame's figures until this one ends";
    // Nothing was drawn in this frame, so its end replaces the earlier figure with 0.
    EXPECT_EQ(finish().drawCalls, 0u);
}


// The frame's shaded pixels are its quads' and polygons' areas on the destination after clipping
// to it, overlaps counted each time; blending off leaves them out of the blended count.
struct FillCase {
    const char* name;
    std::vector<Vec2> corners;  // a quad's bl, br, tl, tr (design points, 320 x 480 on 640 x 960)
    BlendFunc blend;
    // In destination pixels, after clipping. For over_two_edges, the quad from (300, 470) to (340,
    // 500) keeps 20 x 10 points, which is 800 pixels. For diamond_corner_out, the centre is the
    // frame's corner (320, 480), so a quarter of 200 square points stays: 50 points, 200 pixels.
    double pixels;  // expected
};
// googletest finds this by argument lookup, so it must stay in the namespace of FillCase. A
// failure then shows the case's name instead of the raw bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillCountTest : public BatchingTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillCountTest, AQuadShadesItsAreaOnTheDestination) {
    const FillCase& c = GetParam();
    Quad q;
    q.bl.vertices = c.corners[0];
    q.br.vertices = c.corners[1];
    q.tl.vertices = c.corners[2];
    q.tr.vertices = c.corners[3];
    r->drawQuads(a, c.blend, &q, 1);
    // No flush comes before this check. Unlike draw calls, which are counted when a batch is sent,
    // the fill is added as soon as the quad is submitted.
    EXPECT_NEAR(r->getCurrentStats().shadedPixels, c.pixels, 1e-3) << "counted as submitted";
    const auto s = finish();
    EXPECT_NEAR(s.shadedPixels, c.pixels, 1e-3);
    EXPECT_NEAR(s.blendedPixels, c.blend == BlendFunc::DISABLE ? 0.0 : c.pixels, 1e-3);
}

// 4 pixels a square point. The diamonds: corners 10 points from their centre, 200 square points.
const FillCase kFillCases[] = {
    {"whole_screen_opaque", {{0, 0}, {320, 0}, {0, 480}, {320, 480}}, BlendFunc::DISABLE, 320.0 * 480 * 4},
    {"inside", {{10, 20}, {40, 20}, {10, 30}, {40, 30}}, BlendFunc::ALPHA_PREMULTIPLIED, 30.0 * 10 * 4},
    {"over_the_left_edge", {{-10, 0}, {10, 0}, {-10, 10}, {10, 10}}, BlendFunc::ALPHA_PREMULTIPLIED, 10.0 * 10 * 4},
    {"over_two_edges", {{300, 470}, {340, 470}, {300, 500}, {340, 500}}, BlendFunc::ALPHA_PREMULTIPLIED, 20.0 * 10 * 4},
    {"bigger_than_the_screen", {{-50, -50}, {400, -50}, {-50, 600}, {400, 600}}, BlendFunc::ALPHA_PREMULTIPLIED,
     320.0 * 480 * 4},
    {"diamond_inside", {{100, 90}, {110, 100}, {90, 100}, {100, 110}}, BlendFunc::ALPHA_PREMULTIPLIED, 200.0 * 4},
    {"diamond_half_out", {{0, 90}, {10, 100}, {-10, 100}, {0, 110}}, BlendFunc::ALPHA_PREMULTIPLIED, 100.0 * 4},
    {"diamond_corner_out", {{320, 470}, {330, 480}, {310, 480}, {320, 490}}, BlendFunc::ALPHA_PREMULTIPLIED, 50.0 * 4},
    {"wholly_outside", {{400, 0}, {410, 0}, {400, 10}, {410, 10}}, BlendFunc::ALPHA_PREMULTIPLIED, 0.0},
};
// The case names become parts of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Quads, FillCountTest, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST_F(BatchingTest, AFramesFillSumsEverythingItDraws) {
    // Two overlapping quads count twice; a solid rectangle and a polygon count too, the opaque
    // one drawn without blending; an overlaid quad counts once for its two pictures.
    const Quad q = unitQuad(0, 0);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    r->drawQuads(b, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    r->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F(1, 0, 0, 1), BlendFunc::DISABLE);
    const Vec2 triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
    // With a border width of 0 no outline is added, so only the fill's 50 square points count.
    r->drawPolygon(triangle, 3, Color4F(0, 1, 0, 0.5f), 0.f, Color4F(0, 0, 0, 0));
    Overlay overlay;
    overlay.backdrop = Color4F(0, 0, 1, 1);
    const Quad big = unitQuad(100, 100);
    r->drawOverlaidQuads(a, BlendFunc::DISABLE, &big, 1, overlay);
    const auto s = finish();
    // Two unit quads, the 10 x 10 rectangle, the triangle and the overlaid quad: 153 square
    // points, 612 pixels. The rectangle and the overlaid quad have blending off, which leaves 52
    // points, 208 pixels, as blended.
    EXPECT_NEAR(s.shadedPixels, (1 + 1 + 100 + 50 + 1) * 4.0, 1e-3);
    EXPECT_NEAR(s.blendedPixels, (1 + 1 + 50) * 4.0, 1e-3);
    r->beginFrame(Size(320, 480), Size(640, 960));
    EXPECT_EQ(finish().shadedPixels, 0.0) << "a new frame counts from 0";
}

TEST_F(BatchingTest, OverlaidQuadsBatchByTheirOverlay) {
    Overlay one, two;
    one.offsetV = 0.25f;
    two.offsetV = 0.5f;
    const Quad left = unitQuad(0, 0), right = unitQuad(5, 0);
    r->drawOverlaidQuads(a, BlendFunc::DISABLE, &left, 1, one);
    r->drawOverlaidQuads(a, BlendFunc::DISABLE, &right, 1, one);
    EXPECT_EQ(finish().drawCalls, 1u) << "the same overlay: one call";
    r->beginFrame(Size(320, 480), Size(640, 960));
    r->drawOverlaidQuads(a, BlendFunc::DISABLE, &left, 1, one);
    // This quad lies apart from the first, so no overlap forces a break: the different offsetV
    // alone does. The plain quad after it has the same texture and blend but no overlay, which
    // again is another key.
    r->drawOverlaidQuads(a, BlendFunc::DISABLE, &right, 1, two);
    r->drawQuads(a, BlendFunc::DISABLE, &right, 1);
    EXPECT_EQ(finish().drawCalls, 3u) << "another overlay, or none, is another call";
}

TEST_F(BatchingTest, OnlyBeforeTheFramesFirstDrawCanTheClearTakeAColour) {
    const Color4F sky(0.f, 0.6f, 1.f, 1.f), black(0.f, 0.f, 0.f, 1.f);
    // This colour stays in force over the frames below, while setFrameClearColor replaces it for
    // the current frame only.
    r->setClearColor(black);
    EXPECT_TRUE(r->setFrameClearColor(sky));
    // Nothing is drawn in this frame, yet the clear is still carried out and its colour reported.
    EXPECT_TRUE(finish().clearedTo == sky);
    r->beginFrame(Size(320, 480), Size(640, 960));
    EXPECT_TRUE(finish().clearedTo == black) << "for one frame only";
    r->beginFrame(Size(320, 480), Size(640, 960));
    const Quad q = unitQuad(0, 0);
    r->drawQuads(a, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    EXPECT_FALSE(r->setFrameClearColor(sky)) << "something is queued already";
    EXPECT_TRUE(finish().clearedTo == black);
    r->beginFrame(Size(320, 480), Size(640, 960));
    // Even with nothing queued, a flush performs the frame's clear, so from here on its colour is
    // settled.
    r->flush();
    EXPECT_FALSE(r->setFrameClearColor(sky)) << "the clear has happened";
    EXPECT_TRUE(finish().clearedTo == black);
}

}  // namespace
}  // namespace kit
