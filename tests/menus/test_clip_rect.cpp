// The rectangular clipping node drawn off-screen through EGL (stencil 8): normal and inverted
// clips, a stencil rectangle away from the origin, nesting beyond the stencil bits, the alpha
// threshold over the stencil node's subtree. Goldens were made with SKYHOP_UPDATE_GOLDENS=1 and
// looked at before they were committed.

#include "Utils/Ex/ClipRectNode.h"

#include "scene_fixture.h"
#include "test_images.h"

#include "base/log.h"
#include "nodes/draw_node.h"
#include "nodes/layer_color.h"
#include "render/texture2d.h"

#include <gtest/gtest.h>

namespace {

using kit::Color4B;
using kit::Vec2;

// Puts coloured content under clipping nodes, draws a frame and reads single pixels back to tell
// which points survived the clip. A drawing test builds its tree from disc() and stripes() or a
// plain colour, hands the root to show(), and only then calls frame(), which draws the scene now
// running. Points on both sides of a clip edge are compared with stripeAt() or kBlack, and several
// tests also match the whole picture against a golden. The loops that show one scene after another
// purge the Director between passes.
class ClipRect : public kit::SceneFixture {
public:
    // Four upright stripes across the whole window (120 x 180 points).
    static kit::Node* stripes() {
        kit::Node* n = kit::Node::create();
        // The same four colours stand in stripeAt(), so a change here must be made there too. They
        // differ by x so that content drawn in the wrong place is told from content drawn in the
        // right one.
        const Color4B colours[4] = {{230, 60, 60, 255}, {60, 200, 80, 255}, {70, 90, 230, 255}, {240, 220, 60, 255}};
        for (int i = 0; i < 4; ++i) {
            kit::LayerColor* l = kit::LayerColor::create(colours[i], 30, 180);
            l->setPosition(Vec2(30.f * i, 0));
            n->addChild(l);
        }
        return n;
    }
    // A filled circle used as the stencil shape. Its white is not meant to be seen: points inside
    // it are expected in the content's colour, or black when the clip is inverted.
    static kit::DrawNode* disc(const Vec2& c, float r) {
        kit::DrawNode* d = kit::DrawNode::create();
        d->drawDot(c, r, kit::Color4F(1, 1, 1, 1));
        return d;
    }
    // The stripe colour at x (points).
    static std::array<int, 4> stripeAt(float x) {
        const std::array<int, 4> c[4] = {{230, 60, 60, 255}, {60, 200, 80, 255}, {70, 90, 230, 255}, {240, 220, 60, 255}};
        // The division picks the stripe, so x = 80 gives 80 / 30 = 2, the blue one. The limit of 3
        // keeps x = 120, the right edge, on the last stripe; x must not be negative.
        return c[std::min(3, int(x / 30.f))];
    }
    // What a point shows where nothing was drawn: the cleared background, with full alpha.
    static constexpr std::array<int, 4> kBlack{0, 0, 0, 255};

    kit::Scene* show(kit::Node* node) {
        kit::Scene* s = kit::Scene::create();
        s->addChild(node);
        kit::Director::getInstance()->runWithScene(s);
        return s;
    }
};

TEST_F(ClipRect, ReadsTheStencilBitsAndDefaultsToTheWindow) {
    ClipRectNode* clip = ClipRectNode::create();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(ClipRectNode::getStencilBits(), 8);
    EXPECT_EQ(clip->getStencilRect().origin, Vec2(0, 0));
    EXPECT_EQ(clip->getStencilRect().size, kit::Size(120, 180));
    clip->setStencilRect(kit::Rect(5, 6, 7, 8));
    EXPECT_EQ(clip->getStencilRect().origin, Vec2(5, 6));
    EXPECT_EQ(clip->getStencilRect().size, kit::Size(7, 8));
}

TEST_F(ClipRect, NormalShowsTheChildrenOnlyWhereTheStencilDraws) {
    ClipRectNode* clip = ClipRectNode::create(disc(Vec2(60, 90), 40));
    clip->addChild(stripes());
    show(clip);
    // Taken before the frame, so that the comparison below catches a clip that leaves its own
    // stencil settings behind for whatever is drawn next.
    const kit::StencilState before = kit::Renderer::getInstance()->getStencilState();
    const auto px = frame();
    EXPECT_TRUE(near(atPoint(px, 50, 90), stripeAt(50))) << "inside the disc";
    // (80, 120) is 20 across and 30 up from the centre, about 36 points away, so it is still
    // within the radius of 40.
    EXPECT_TRUE(near(atPoint(px, 80, 120), stripeAt(80)));
    EXPECT_TRUE(near(atPoint(px, 10, 10), kBlack)) << "outside";
    EXPECT_TRUE(near(atPoint(px, 60, 170), kBlack));
    // -1 means no clip level is open; a higher value here would show that the level count was not
    // taken back after the draw.
    EXPECT_EQ(ClipRectNode::getCurrentLayer(), -1);
    EXPECT_EQ(kit::Renderer::getInstance()->getStencilState(), before) << "the stencil state is put back";
    EXPECT_TRUE(kit::Renderer::getInstance()->getDepthWrite());
    EXPECT_TRUE(kit::golden::matches("cliprect_normal", px, kW, kH));
}

TEST_F(ClipRect, InvertedShowsTheChildrenInsideTheRectangleOutsideTheShape) {
    ClipRectNode* clip = ClipRectNode::create(disc(Vec2(60, 90), 30));
    clip->setInverted(true);
    // The rectangle spans x 10 to 110 and y 20 to 160, which leaves a margin on all four sides of
    // the window where the stripes must not appear.
    clip->setStencilRect(kit::Rect(10, 20, 100, 140));
    clip->addChild(stripes());
    show(clip);
    const auto px = frame();
    EXPECT_TRUE(near(atPoint(px, 15, 25), stripeAt(15))) << "inside the rectangle, outside the disc";
    EXPECT_TRUE(near(atPoint(px, 105, 155), stripeAt(105)));
    EXPECT_TRUE(near(atPoint(px, 60, 90), kBlack)) << "the disc is cut out";
    EXPECT_TRUE(near(atPoint(px, 5, 90), kBlack)) << "left of the rectangle";
    EXPECT_TRUE(near(atPoint(px, 60, 170), kBlack)) << "above the rectangle";
    EXPECT_TRUE(near(atPoint(px, 115, 10), kBlack)) << "right of and below it";
    EXPECT_TRUE(kit::golden::matches("cliprect_inverted", px, kW, kH));
}

TEST_F(ClipRect, AStencilRectangleAwayFromTheOriginSpansOriginToOriginPlusSize) {
    // A small disc in the middle of a rectangle whose far corner (100, 140) lies beyond the
    // point (width, height) = (60, 80).
    ClipRectNode* clip = ClipRectNode::create(disc(Vec2(70, 100), 10));
    clip->setInverted(true);
    // Spans (40, 60) to (100, 140). If the size were mistaken for the far corner, (85, 120) would
    // come out black, which is why that point is sampled.
    clip->setStencilRect(kit::Rect(40, 60, 60, 80));
    clip->addChild(stripes());
    show(clip);
    const auto px = frame();
    EXPECT_TRUE(near(atPoint(px, 45, 65), stripeAt(45))) << "near the origin";
    EXPECT_TRUE(near(atPoint(px, 95, 135), stripeAt(95))) << "near origin + size";
    EXPECT_TRUE(near(atPoint(px, 85, 120), stripeAt(85))) << "beyond (width, height)";
    EXPECT_TRUE(near(atPoint(px, 50, 50), kBlack)) << "below the origin, inside (0,0)-(60,80)";
    EXPECT_TRUE(near(atPoint(px, 30, 70), kBlack)) << "left of the origin";
    EXPECT_TRUE(near(atPoint(px, 105, 100), kBlack)) << "right of origin + size";
    EXPECT_TRUE(near(atPoint(px, 70, 100), kBlack)) << "the disc";
    EXPECT_TRUE(kit::golden::matches("cliprect_offset", px, kW, kH));
}

TEST_F(ClipRect, TheRectangleIsInTheParentsSpace) {
    // The same rectangle under a parent moved by (-30, -40) lands 30 and 40 points lower left.
    kit::Node* parent = kit::Node::create();
    parent->setPosition(Vec2(-30, -40));
    // Moved with the parent, this tiny disc lands at (-30, -40), outside the window, so the
    // rectangle alone decides the sampled points.
    ClipRectNode* clip = ClipRectNode::create(disc(Vec2(0, 0), 1));
    clip->setInverted(true);
    clip->setStencilRect(kit::Rect(40, 60, 60, 80));
    kit::Node* content = stripes();
    content->setPosition(Vec2(30, 40));  // the stripes stay where they are on screen
    clip->addChild(content);
    parent->addChild(clip);
    show(parent);
    const auto px = frame();
    // On screen the rectangle is (10, 20) to (70, 100). Without the parent's shift this point
    // would be black and (75, 105) would show a stripe, so the samples tell the two cases apart.
    EXPECT_TRUE(near(atPoint(px, 15, 25), stripeAt(15)));
    EXPECT_TRUE(near(atPoint(px, 65, 95), stripeAt(65)));
    EXPECT_TRUE(near(atPoint(px, 75, 105), kBlack));
}

TEST_F(ClipRect, WithoutAVisibleStencilNodeNormalDrawsNothingAndInvertedEverything) {
    for (bool hiddenStencil : {false, true}) {
        kit::Node* root = kit::Node::create();
        kit::DrawNode* shape = disc(Vec2(60, 90), 30);
        shape->setVisible(false);
        // The first pass has no stencil node at all and the second has an invisible one; both must
        // hide the content of a normal clip.
        ClipRectNode* none = hiddenStencil ? ClipRectNode::create(shape) : ClipRectNode::create();
        none->addChild(kit::LayerColor::create(Color4B(255, 0, 255, 255), 120, 90));
        root->addChild(none);
        ClipRectNode* all = ClipRectNode::create();
        all->setInverted(true);
        all->setStencilRect(kit::Rect(0, 0, 10, 10));  // no shape: the rectangle plays no part
        kit::LayerColor* top = kit::LayerColor::create(Color4B(255, 255, 255, 255), 120, 90);
        // The white layer fills the upper half and the magenta one the lower half, so one frame
        // checks both clips without overlap. The white sample at (60, 140) is far outside the 10 x
        // 10 rectangle.
        top->setPosition(Vec2(0, 90));
        all->addChild(top);
        root->addChild(all);
        show(root);
        const auto px = frame();
        EXPECT_TRUE(near(atPoint(px, 60, 40), kBlack)) << "normal: nothing, hidden=" << hiddenStencil;
        EXPECT_TRUE(near(atPoint(px, 60, 140), {255, 255, 255, 255})) << "inverted: all, hidden=" << hiddenStencil;
        kit::Director::getInstance()->purge();
    }
}

TEST_F(ClipRect, NestingBeyondTheStencilBitsDrawsTheInnermostUnclippedWithOneLogLine) {
    // Nine levels: the eight outer ones are discs around (60, 90) shrinking from 58 to 44 points;
    // the ninth, a dot of 3 points, has no bit left and does not clip.
    ClipRectNode* outer = nullptr;
    ClipRectNode* parent = nullptr;
    for (int level = 0; level < 9; ++level) {
        // Levels 0 to 7 give 58, 56 and so on down to 44; level 8 gets the 3 point dot.
        const float r = level < 8 ? 58.f - 2.f * level : 3.f;
        ClipRectNode* clip = ClipRectNode::create(disc(Vec2(60, 90), r));
        if (parent)
            parent->addChild(clip);
        else
            outer = clip;
        parent = clip;
    }
    // Only the innermost clip holds content, so a stripe shows where all the levels that do clip
    // agree.
    parent->addChild(stripes());
    show(outer);
    // Capturing begins before the first draw, as the message comes from drawing. The second frame
    // is there to show that the message is not repeated.
    kit::ScopedLogCapture log;
    const auto px = frame();
    frame();
    size_t told = 0;
    for (const std::string& line : log.lines())
        if (line == "Nesting more than 8 stencils is not supported. Everything will be drawn without stencil for "
                    "this node and its childs.")
            ++told;
    // Because the line is told once per process, an earlier test nesting past eight levels in the
    // same process would leave this count at 0.
    EXPECT_EQ(told, 1u) << "once per process";
    EXPECT_TRUE(near(atPoint(px, 60, 90), stripeAt(60)));
    EXPECT_TRUE(near(atPoint(px, 60, 125), stripeAt(60))) << "outside the dot, inside the eight discs";
    // This point is 47 points from the centre: inside the disc of 48 but outside those of 46 and
    // 44, so it is black only if the deepest levels with a bit really clip.
    EXPECT_TRUE(near(atPoint(px, 60, 137), kBlack)) << "outside the smallest of the eight (44)";
    EXPECT_TRUE(near(atPoint(px, 5, 5), kBlack));
    EXPECT_EQ(ClipRectNode::getCurrentLayer(), -1);
    EXPECT_TRUE(kit::golden::matches("cliprect_nested", px, kW, kH));
}

TEST_F(ClipRect, TwoNestedLevelsShowOnlyTheOverlap) {
    // At y = 90 the outer disc covers x 10 to 80 and the inner one 40 to 110, so only 40 to 80 may
    // show. The points at 20 and 100 each lie in just one disc.
    ClipRectNode* outer = ClipRectNode::create(disc(Vec2(45, 90), 35));
    ClipRectNode* inner = ClipRectNode::create(disc(Vec2(75, 90), 35));
    inner->addChild(stripes());
    outer->addChild(inner);
    show(outer);
    const auto px = frame();
    EXPECT_TRUE(near(atPoint(px, 60, 90), stripeAt(60)));
    EXPECT_TRUE(near(atPoint(px, 20, 90), kBlack));
    EXPECT_TRUE(near(atPoint(px, 100, 90), kBlack));
}

// A picture with an opaque left half and alpha 0.25 on its right half, over the whole window.
struct HalfPicture : kit::Node {
    // Set by the test before drawing; the node neither retains nor releases it.
    kit::Texture2D* texture = nullptr;
    void draw(kit::Renderer* r, const kit::AffineTransform& w) override {
        const Color4B c(255, 255, 255, 255);
        kit::Quad q;
        // The corners go through the world transform, and v is 1 at the bottom and 0 at the top,
        // so the first pixel row is drawn uppermost.
        q.bl = {w.apply(Vec2(0, 0)), c, 0.f, 1.f};
        q.br = {w.apply(Vec2(120, 0)), c, 1.f, 1.f};
        q.tl = {w.apply(Vec2(0, 180)), c, 0.f, 0.f};
        q.tr = {w.apply(Vec2(120, 180)), c, 1.f, 0.f};
        // Shader and threshold are read from this node itself, so the alpha test reaches the
        // picture only if the clip has passed its setting down the tree.
        r->drawQuads(texture, kit::BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, getShaderKind(), getAlphaThreshold());
    }
};

TEST_F(ClipRect, TheAlphaThresholdAppliesToTheStencilNodesWholeSubtree) {
    // White, then columns 4 to 7 get 64 in all four channels: alpha 64 / 255 is about 0.25, with
    // the colour scaled by it to suit the premultiplied blend.
    std::vector<uint8_t> pic = kit::testimg::solid(8, 8, 255, 255, 255, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            for (int c = 0; c < 4; ++c) pic[(y * 8 + x) * 4 + c] = 64;
    kit::Texture2D* texture = kit::Texture2D::createWithPixels(pic.data(), 8, 8, true);
    // Without smoothing between texels the edge at x = 60 stays sharp.
    texture->setAliasTexParameters();
    for (float threshold : {1.f, 0.5f, 0.1f}) {
        // The picture is a grandchild of the stencil node.
        auto* picture = new HalfPicture();
        // The steps of a create() done by hand; after autorelease the tree built below is what
        // keeps the node.
        picture->init();
        picture->autorelease();
        picture->texture = texture;
        kit::Node* middle = kit::Node::create();
        middle->addChild(picture);
        kit::Node* stencil = kit::Node::create();
        stencil->addChild(middle);
        ClipRectNode* clip = ClipRectNode::create(stencil);
        clip->setAlphaThreshold(threshold);
        clip->addChild(kit::LayerColor::create(Color4B(200, 100, 50, 255)));
        show(clip);
        const auto px = frame();
        const std::array<int, 4> shown{200, 100, 50, 255};
        EXPECT_TRUE(near(atPoint(px, 30, 90), shown)) << threshold;
        // Alpha 0.25 counts without a test (1) and above 0.1, not at 0.5.
        EXPECT_TRUE(near(atPoint(px, 90, 90), threshold == 0.5f ? kBlack : shown)) << threshold;
        // Only this threshold separates the two halves, so it is the one worth a golden.
        if (threshold == 0.5f) {
            EXPECT_TRUE(kit::golden::matches("cliprect_alpha", px, kW, kH));
        }
        kit::Director::getInstance()->purge();
    }
}

}  // namespace
