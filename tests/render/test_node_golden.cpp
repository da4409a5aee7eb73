// Golden images of the nodes this area draws, rendered off-screen through EGL. The goldens were
// made by these fixtures (SKYHOP_UPDATE_GOLDENS=1) and looked at by eye before they were committed.
#include "base/log.h"
#include "nodes/clipping_node.h"
#include "nodes/draw_node.h"
#include "nodes/layer_color.h"
#include "nodes/particle_system.h"
#include "nodes/render_texture.h"
#include "nodes/transition_cross_fade.h"
#include "render/image_io.h"
#include "render/render_target.h"
#include "render/texture2d.h"
#include "scene_fixture.h"
#include "test_images.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using Golden = SceneFixture;

// Stripes of four colours across the whole window: what the clipping tests cut out.
Node* stripes() {
    // The node comes back unowned by the caller, so a test has to add it to a tree before the
    // autorelease pool is drained.
    Node* n = Node::create();
    const Color4B colours[4] = {{230, 60, 60, 255}, {60, 200, 80, 255}, {70, 90, 230, 255}, {240, 220, 60, 255}};
    for (int i = 0; i < 4; ++i) {
        LayerColor* l = LayerColor::create(colours[i], 30, 180);
        // Stripe i covers x from 30*i to 30*i + 30, so green (i = 1) lies between 30 and 60. The
        // clipping tests probe at x = 45 and x = 50 for that reason; moving the stripes changes
        // the colours they expect.
        l->setPosition(Vec2(30.f * i, 0));
        n->addChild(l);
    }
    return n;
}

// Opaque white, so every pixel of the dot counts when it serves as a stencil. The render texture
// test draws the same node as an ordinary picture.
DrawNode* disc(const Vec2& c, float r) {
    DrawNode* d = DrawNode::create();
    d->drawDot(c, r, Color4F(1, 1, 1, 1));
    return d;
}

// Probes at single points come before the whole-image comparison, so a failure names the broken
// rule instead of only reporting a different picture. The probes use EXPECT, so one miss does not
// hide the others.
TEST_F(Golden, LayerColorTransformsOpacityAndZOrder) {
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(40, 40, 60, 255)));
    // Added first but drawn last (z 2): the yellow square covers the red one.
    LayerColor* top = LayerColor::create(Color4B(250, 230, 40, 255), 40, 40);
    top->setPosition(Vec2(50, 70));
    s->addChild(top, 2);
    LayerColor* red = LayerColor::create(Color4B(220, 40, 40, 255), 40, 40);
    red->setPosition(Vec2(30, 50));
    s->addChild(red, 1);
    // Rotated 30 degrees clockwise about its centre, scaled 1.5 x 0.5.
    LayerColor* turned = LayerColor::create(Color4B(60, 200, 220, 255), 40, 20);
    turned->setPosition(Vec2(20, 130));
    turned->setRotation(30);
    turned->setScaleX(1.5f);
    turned->setScaleY(0.5f);
    s->addChild(turned);
    // Half opacity over the background.
    LayerColor* faded = LayerColor::create(Color4B(255, 255, 255, 255), 30, 30);
    faded->setPosition(Vec2(80, 10));
    faded->setOpacity(128);
    s->addChild(faded);
    // Invisible: nothing.
    LayerColor* hidden = LayerColor::create(Color4B(255, 0, 255, 255), 20, 20);
    hidden->setPosition(Vec2(5, 5));
    hidden->setVisible(false);
    s->addChild(hidden);
    Director::getInstance()->runWithScene(s);
    const auto px = frame();
    EXPECT_TRUE(near(atPoint(px, 85, 105), {250, 230, 40, 255})) << "z-order: yellow on top";
    // This point is inside the red square (x 30 to 70, y 50 to 90) but left of the yellow one,
    // which starts at x = 50.
    EXPECT_TRUE(near(atPoint(px, 35, 55), {220, 40, 40, 255}));
    // White at 128/255 over the background: 255 * 0.502 + 40 * 0.498 = 148 for red and green, and
    // 128 + 60 * 0.498 = 158 for blue. The tolerance of 3 leaves room for rounding in the blend.
    EXPECT_TRUE(near(atPoint(px, 95, 25), {148, 148, 158, 255}, 3)) << "half opacity";
    // The point lies within the hidden layer's area (5 to 25 both ways), so magenta would appear
    // here if visibility were ignored.
    EXPECT_TRUE(near(atPoint(px, 10, 10), {40, 40, 60, 255})) << "invisible layer drew";
    EXPECT_TRUE(golden::matches("layer_color", px, kW, kH));
}

// Both modes use the same disc and the same two probe points and only swap the expected colours,
// so the two pictures must be complements of each other.
TEST_F(Golden, ClippingNodeNormalAndInverted) {
    for (bool inverted : {false, true}) {
        Scene* s = Scene::create();
        ClippingNode* clip = ClippingNode::create(disc(Vec2(60, 90), 40));
        clip->setInverted(inverted);
        clip->addChild(stripes());
        s->addChild(clip);
        Director::getInstance()->runWithScene(s);
        const auto px = frame();
        const std::array<int, 4> black{0, 0, 0, 255};
        const std::array<int, 4> green{60, 200, 80, 255};
        // The probe is 10 points left of the disc's centre, well within its radius of 40, and on
        // the green stripe.
        EXPECT_TRUE(near(atPoint(px, 50, 90), inverted ? black : green)) << "centre, inverted=" << inverted;
        // About 81 points from the centre, so outside the disc, yet still on the green stripe.
        // That lets the inverted pass expect the same green as the normal pass does inside.
        EXPECT_TRUE(near(atPoint(px, 45, 10), inverted ? green : black)) << "outside, inverted=" << inverted;
        EXPECT_TRUE(golden::matches(inverted ? "clipping_inverted" : "clipping_normal", px, kW, kH));
        // Drops the running scene so that the next pass can call runWithScene on a director that
        // has none.
        Director::getInstance()->purge();
    }
}

// One scene holds three independent cases. They are kept apart by height: the discs span y 55 to
// 125, the node that must stay empty is at the bottom and the one that must show all is at the
// top.
TEST_F(Golden, ClippingNodesNestAndWithoutStencilNodeShowAllOrNothing) {
    Scene* s = Scene::create();
    // Outer disc on the left half, inner disc on the right: only their overlap shows stripes.
    ClippingNode* outer = ClippingNode::create(disc(Vec2(45, 90), 35));
    ClippingNode* inner = ClippingNode::create(disc(Vec2(75, 90), 35));
    inner->addChild(stripes());
    // The inner clip is a child of the outer one, so it is visited while the outer stencil is in
    // force and can only narrow it. At y = 90 the discs cover x 10 to 80 and 40 to 110, which
    // leaves 40 to 80 for the stripes.
    outer->addChild(inner);
    s->addChild(outer);
    // A normal node without a stencil node draws nothing, an inverted one draws everything.
    ClippingNode* none = ClippingNode::create();
    LayerColor* never = LayerColor::create(Color4B(255, 0, 255, 255), 120, 20);
    none->addChild(never);
    s->addChild(none);
    ClippingNode* all = ClippingNode::create();
    all->setInverted(true);
    LayerColor* always = LayerColor::create(Color4B(255, 255, 255, 255), 120, 10);
    always->setPosition(Vec2(0, 170));
    all->addChild(always);
    s->addChild(all);
    Director::getInstance()->runWithScene(s);
    const auto px = frame();
    // -1 is the value with no clip open. Each visit, nested ones and those without a stencil
    // included, has to give back the level it took.
    EXPECT_EQ(ClippingNode::getCurrentLayer(), -1) << "layers balanced after the frame";
    EXPECT_TRUE(near(atPoint(px, 50, 90), {60, 200, 80, 255})) << "overlap shows";
    EXPECT_TRUE(near(atPoint(px, 20, 90), {0, 0, 0, 255})) << "outer only: hidden by inner";
    EXPECT_TRUE(near(atPoint(px, 100, 90), {0, 0, 0, 255})) << "inner only: hidden by outer";
    // The magenta layer covers this point, so black proves that its clip skipped it.
    EXPECT_TRUE(near(atPoint(px, 60, 10), {0, 0, 0, 255})) << "no stencil, normal: nothing";
    EXPECT_TRUE(near(atPoint(px, 60, 175), {255, 255, 255, 255})) << "no stencil, inverted: everything";
    EXPECT_TRUE(golden::matches("clipping_nested", px, kW, kH));
}

// The same stencil picture is used with three thresholds. Only the faint right half may change
// between them; the opaque left half must show each time.
TEST_F(Golden, ClippingAlphaThresholdUsesTheStencilsAlpha) {
    // A stencil picture: opaque left half, alpha 0.25 on the right half.
    std::vector<uint8_t> pic = testimg::solid(8, 8, 255, 255, 255, 255);
    // All four channels get 64, not just alpha: in premultiplied form, white at a quarter opacity
    // is (64, 64, 64, 64). This matches the premultiplied blend used to draw it.
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            for (int c = 0; c < 4; ++c) pic[(y * 8 + x) * 4 + c] = 64;
    Texture2D* tex = Texture2D::createWithPixels(pic.data(), 8, 8, true);
    // Eight texels are stretched over 120 points, 15 points each. Without filtering the step
    // between the halves stays sharp at x = 60; with it, alpha would ramp across the edge.
    tex->setAliasTexParameters();
    struct Pic : Node {
        Texture2D* t = nullptr;
        // Hands the node's own shader kind and threshold to the renderer. With drawQuads' default
        // arguments in their place, an alpha test set on the node would not reach this quad.
        void draw(Renderer* r, const AffineTransform& w) override {
            const Color4B c(255, 255, 255, 255);
            Quad q;
            // Texture v is 1 at the bottom and 0 at the top, because the first row of the pixel
            // data is the top of the picture while y in points grows upwards. White vertices leave
            // the texels' colours as they are.
            q.bl = {w.apply(Vec2(0, 0)), c, 0.f, 1.f};
            q.br = {w.apply(Vec2(120, 0)), c, 1.f, 1.f};
            q.tl = {w.apply(Vec2(0, 180)), c, 0.f, 0.f};
            q.tr = {w.apply(Vec2(120, 180)), c, 1.f, 0.f};
            r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, getShaderKind(), getAlphaThreshold());
        }
    };
    for (float threshold : {1.f, 0.5f, 0.1f}) {
        // Done by hand, since Node::create would build a plain Node and not a Pic. After
        // autorelease the node lives on only through the clip that takes it as its stencil.
        auto* stencil = new Pic();
        stencil->init();
        stencil->autorelease();
        stencil->t = tex;
        Scene* s = Scene::create();
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(threshold);
        clip->addChild(LayerColor::create(Color4B(200, 100, 50, 255)));
        s->addChild(clip);
        Director::getInstance()->runWithScene(s);
        const auto px = frame();
        const std::array<int, 4> shown{200, 100, 50, 255}, black{0, 0, 0, 255};
        EXPECT_TRUE(near(atPoint(px, 30, 90), shown)) << threshold;
        // alpha 0.25: counts with threshold 1 (no test) and 0.1, not with 0.5.
        EXPECT_TRUE(near(atPoint(px, 90, 90), threshold == 0.5f ? black : shown)) << threshold;
        Director::getInstance()->purge();
    }
}

// Follows one picture through all its uses: drawn off-screen, written to two file formats, read
// back, and finally shown as a node. The saving must not disturb the texture, as the golden is
// taken after it.
TEST_F(Golden, RenderTextureDrawsSavesAndShows) {
    test_support::TempDir tmp;
    // saveToFile is given bare names, so they land in the temporary directory, where the test
    // reads them back.
    FileUtils::getInstance()->setWritablePath(tmp.path());
    RenderTexture* rt = RenderTexture::create(60, 90);
    ASSERT_NE(rt, nullptr);
    // Sizes are given in points and stored in pixels: 60 x 90 points become 120 x 180 pixels. The
    // byte offsets below count in pixels.
    EXPECT_EQ(rt->getPixelsWide(), 120) << "content scale 2";
    EXPECT_EQ(rt->getPixelsHigh(), 180);
    // Draw a small tree into it: white background, a red square bottom-left, a blue disc.
    Node* tree = Node::create();
    LayerColor* red = LayerColor::create(Color4B(220, 30, 30, 255), 20, 20);
    tree->addChild(red);
    tree->addChild(disc(Vec2(40, 60), 15));
    // Index 1 is the disc because the red square was added first, and the cast relies on that
    // order. The blue dot of radius 10 goes over the white one of radius 15 and leaves a white
    // ring.
    static_cast<DrawNode*>(tree->getChildren().at(1))->drawDot(Vec2(40, 60), 10, Color4F(0.1f, 0.2f, 0.9f, 1));
    rt->beginWithClear(1, 1, 1, 0.5f);
    // The tree is in no scene, so it has to be visited by hand, and between begin and end, or it
    // would not go into the texture. The identity transform makes its points count from the
    // texture's bottom-left corner.
    tree->visit(Renderer::getInstance(), AffineTransform::identity());
    rt->end();
    EXPECT_FALSE(rt->isDrawing());

    for (const char* name : {"shot.png", "screenshot.jpg"}) {
        ASSERT_TRUE(rt->saveToFile(name)) << name;
        const auto bytes = image_io::readFile(tmp.path() + name);
        std::vector<uint8_t> back;
        int w = 0, h = 0;
        ASSERT_TRUE(image_io::decodeRGBA(bytes.data(), bytes.size(), back, w, h)) << name;
        // These stop the test on a wrong size, since the fixed offsets below could otherwise read
        // past the end of the buffer.
        ASSERT_EQ(w, 120);
        ASSERT_EQ(h, 180);
        // Decoded rows run from the top, so row 170 of 180 is near the bottom. Column 10 is inside
        // the red square, which is 20 points or 40 pixels wide. The tolerance of 12 allows for
        // JPEG loss.
        const uint8_t* p = &back[(size_t(170) * 120 + 10) * 4];  // bottom-left: red
        EXPECT_NEAR(p[0], 220, 12) << name;
        EXPECT_NEAR(p[1], 30, 12) << name;
        const uint8_t* q = &back[(size_t(10) * 120 + 110) * 4];  // top-right: the half-white clear
        if (std::string(name) == "shot.png") {
            EXPECT_EQ(q[3], 128) << "PNG keeps alpha";
            // White at half opacity is 128 when premultiplied; reading 255 shows that the colour
            // was divided by alpha before it was written.
            EXPECT_NEAR(q[0], 255, 2) << "straight alpha in the file";
        } else {
            // JPEG stores no alpha, so the half-opaque white has to be flattened: 255 * 0.5 over
            // black gives about 128.
            EXPECT_NEAR(q[0], 128, 6) << "JPEG: over black";
        }
    }
    // Shown in a scene, twice as large, over grey.
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(90, 90, 90, 255)));
    rt->setPosition(Vec2(60, 90));
    // The factor is 1.5, so the 60 x 90 points become 90 x 135 and still fit in the 120 x 180
    // window.
    rt->setScale(1.5f);
    s->addChild(rt);
    Director::getInstance()->runWithScene(s);
    EXPECT_TRUE(matchesGolden("render_texture"));
}

TEST_F(Golden, CrossFadeAtItsMidpoint) {
    Scene* a = Scene::create();
    a->addChild(LayerColor::create(Color4B(200, 40, 40, 255)));
    LayerColor* sq = LayerColor::create(Color4B(255, 255, 255, 255), 40, 40);
    sq->setPosition(Vec2(10, 10));
    a->addChild(sq);
    // Overlapping half-transparent layers in the old scene fade as one picture.
    LayerColor* over = LayerColor::create(Color4B(0, 0, 0, 128), 40, 40);
    // Overlaps the white square from 30 to 50 both ways. Were each layer faded separately, the red
    // behind would show through the square; the golden holds the picture of the scene faded as a
    // whole.
    over->setPosition(Vec2(30, 30));
    a->addChild(over);
    Scene* b = Scene::create();
    b->addChild(LayerColor::create(Color4B(40, 40, 200, 255)));
    LayerColor* bar = LayerColor::create(Color4B(40, 220, 40, 255), 120, 30);
    bar->setPosition(Vec2(0, 120));
    b->addChild(bar);

    Director* d = Director::getInstance();
    d->runWithScene(a);
    // Draws the old scene once by itself, so it is running normally before it is replaced.
    frame();
    TransitionCrossFade* fade = TransitionCrossFade::create(1.f, b);
    ASSERT_NE(fade, nullptr);
    d->replaceScene(fade);
    std::vector<uint8_t> px;
    for (int i = 0; i < 31 && d->getRunningScene() != b; ++i) {
        px = frame();
        // The small slack absorbs the error of adding up many frame times. Without it a sum just
        // under 0.5 would run one frame further, to about 0.517, and fail the check below.
        if (fade->getProgress() >= 0.5f - 1e-4f) break;
    }
    // Confirms that the fade is still the running scene before its progress is read again.
    ASSERT_EQ(d->getRunningScene(), fade);
    ASSERT_NEAR(fade->getProgress(), 0.5f, 1e-3f);
    // Background: half red, half blue.
    EXPECT_TRUE(near(atPoint(px, 100, 60), {120, 40, 120, 255}, 3));
    EXPECT_TRUE(golden::matches("cross_fade_mid", px, kW, kH));
    // Half a second is left, about 30 frames. The limit of 40 makes a transition that never ends
    // fail the test instead of hanging it.
    for (int i = 0; i < 40 && d->getRunningScene() != b; ++i) frame();
    EXPECT_EQ(d->getRunningScene(), b);
    px = frame();
    EXPECT_TRUE(near(atPoint(px, 100, 60), {40, 40, 200, 255}));
}

TEST_F(Golden, ConfettiParticlesFromThePlist) {
    ParticleSystem* p = ParticleSystem::create("pex_result_confetti.plist");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->getTexture(), nullptr);
    // A fixed seed makes the particles repeat from run to run; without it there could be no
    // golden.
    p->setRandomSeed(7);
    // As the result panel sets it up: top of the screen, colours set in code.
    p->setSourcePosition(Vec2(0, 0));
    // Ten points above the top edge, so the particles are born out of sight and fall into the
    // picture.
    p->setPosition(Vec2(60, 180 + 10));
    p->setStartColor(Color4F(1.0f, 0.9f, 0.31f, 1.0f));
    // Reads the start colour back, so it has to come after setStartColor or it would copy the
    // file's value.
    p->setEndColor(p->getStartColor());
    p->setStartColorVar(Color4F(0, 0, 0.1f, 0.1f));
    // Comes after the settings, so emission starts afresh with them.
    p->resetSystem();
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(30, 30, 50, 255)));
    s->addChild(p, 2, 2);
    Director::getInstance()->runWithScene(s);
    // matchesGolden renders one more frame, which brings the total to 90 frames at 60 per second.
    for (int i = 0; i < 89; ++i) Director::getInstance()->mainLoop();  // 1.5 s
    // At 50 particles a second about 75 have been born by now, so the limit is loose on purpose:
    // it only rules out an almost empty picture.
    EXPECT_GT(p->getParticleCount(), 30u);
    EXPECT_TRUE(matchesGolden("confetti", {4, 40}));
}

// Puts three things that depend on GL state into one scene: a texture loaded from a file, a render
// texture filled earlier, and a stencil clip. Each must come back after the loss without help from
// the test.
TEST_F(Golden, SamePictureAfterAContextLoss) {
    test_support::TempDir tmp;
    const std::string picPath = testimg::writePng(tmp.path(), "q.png", testimg::quadrants(16, 16), 16, 16);
    Texture2D* tex = TextureCache::getInstance()->addImage(picPath);
    ASSERT_NE(tex, nullptr);
    struct Pic : Node {
        Texture2D* t = nullptr;
        void draw(Renderer* r, const AffineTransform& w) override {
            const Color4B c(255, 255, 255, 255);
            Quad q;
            q.bl = {w.apply(Vec2(0, 0)), c, 0.f, 1.f};
            q.br = {w.apply(Vec2(40, 0)), c, 1.f, 1.f};
            q.tl = {w.apply(Vec2(0, 40)), c, 0.f, 0.f};
            q.tr = {w.apply(Vec2(40, 40)), c, 1.f, 0.f};
            r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
        }
    };
    auto* pic = new Pic();
    pic->init();
    pic->autorelease();
    pic->t = tex;
    pic->setPosition(Vec2(10, 120));
    RenderTexture* rt = RenderTexture::create(50, 50);
    // Filled once, before the first frame, and never drawn into again. After the loss its orange
    // has no file to be reloaded from.
    rt->beginWithClear(0.9f, 0.5f, 0.1f, 1);
    rt->end();
    rt->setPosition(Vec2(80, 140));
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(20, 60, 20, 255)));
    s->addChild(pic);
    s->addChild(rt);
    ClippingNode* clip = ClippingNode::create(disc(Vec2(60, 50), 30));
    clip->addChild(stripes());
    s->addChild(clip);
    Director::getInstance()->runWithScene(s);
    const auto before = frame();
    ASSERT_TRUE(view->simulateContextLoss());
    const auto after = frame();
    // Checks the first picture against the golden, so that the equality below cannot be met by two
    // equally empty frames.
    EXPECT_TRUE(golden::matches("context_loss", before, kW, kH));
    EXPECT_EQ(before, after) << "the restored context draws the same picture";
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// Resets its layer over a rectangle only, as a widget that clips to a panel does.
class RectResetClip : public ClippingNode {
public:
    // The rectangle is stored before init, and a failed init releases the object's only reference,
    // so the caller gets either a ready autoreleased node or null.
    static RectResetClip* create(Node* stencil, const Rect& r) {
        auto* n = new RectResetClip();
        n->rect_ = r;
        if (!n->init(stencil)) {
            n->release();
            return nullptr;
        }
        n->autorelease();
        return n;
    }

protected:
    // Limits the area that the layer's reset covers. In an inverted clip the reset marks what may
    // show and the stencil then takes its shape out, so whatever lies beyond the rectangle is
    // never marked and stays hidden.
    void drawStencilReset(Renderer* renderer) override {
        // Takes two opposite corners, not a corner and a size: Rect(20, 50, 80, 80) is drawn from
        // (20, 50) to (100, 130).
        renderer->drawSolidRect(rect_.origin, Vec2(rect_.getMaxX(), rect_.getMaxY()), Color4F(1, 1, 1, 1));
    }

private:
    Rect rect_;
};

TEST_F(Golden, InvertedClipResetOverARectangleShowsOnlyInsideItAndOutsideTheStencil) {
    Scene* s = Scene::create();
    RectResetClip* clip = RectResetClip::create(disc(Vec2(60, 90), 20), Rect(20, 50, 80, 80));
    ASSERT_NE(clip, nullptr);
    clip->setInverted(true);
    clip->addChild(LayerColor::create(Color4B(250, 250, 250, 255)));
    s->addChild(clip);
    Director::getInstance()->runWithScene(s);
    const auto px = frame();
    const std::array<int, 4> white{250, 250, 250, 255}, black{0, 0, 0, 255};
    EXPECT_TRUE(near(atPoint(px, 25, 55), white)) << "inside the rectangle, outside the disc";
    EXPECT_TRUE(near(atPoint(px, 60, 90), black)) << "inside the disc";
    // Outside the disc as well, so an inverted clip with a full reset would show white here.
    EXPECT_TRUE(near(atPoint(px, 10, 10), black)) << "outside the rectangle";
    EXPECT_TRUE(near(atPoint(px, 110, 170), black)) << "outside the rectangle";
}

TEST_F(Golden, NestingBeyondTheStencilBitsDrawsTheInnermostUnclipped) {
    ScopedLogCapture logs;
    Scene* s = Scene::create();
    // Moves one level down on each pass, so every clip is a child of the one before and the
    // coloured layer ends up under all nine.
    Node* parent = s;
    // Nine levels, each clipping to a smaller centred square; the 8-bit stencil holds eight.
    for (int level = 0; level < 9; ++level) {
        const float inset = 4.f * float(level);
        DrawNode* sq = DrawNode::create();
        sq->drawSolidRect(Vec2(inset, inset), Vec2(120 - inset, 180 - inset), Color4F(1, 1, 1, 1));
        ClippingNode* clip = ClippingNode::create(sq);
        parent->addChild(clip);
        parent = clip;
    }
    parent->addChild(LayerColor::create(Color4B(90, 180, 90, 255)));
    Director::getInstance()->runWithScene(s);
    const auto px = frame();
    EXPECT_EQ(view->getStencilBits(), 8);
    EXPECT_TRUE(logs.contains("Nesting more than 8 stencils is not supported."));
    // Levels 0..7 clip (the eighth to an inset of 28 points); the ninth draws without clipping.
    EXPECT_TRUE(near(atPoint(px, 29, 90), {90, 180, 90, 255})) << "inside level 7";
    // x = 27 is still inside level 6, which starts at 24, so it is the eighth level that hides
    // this point.
    EXPECT_TRUE(near(atPoint(px, 27, 90), {0, 0, 0, 255})) << "outside level 7";
    EXPECT_EQ(ClippingNode::getCurrentLayer(), -1);
    const size_t before = logs.lines().size();
    // Nests just as deeply as the first frame, so a warning given per frame would add a line here.
    frame();
    EXPECT_EQ(logs.lines().size(), before) << "logged once";
}

}  // namespace
}  // namespace kit
