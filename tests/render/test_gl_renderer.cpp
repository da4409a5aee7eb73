// The GL backend, drawn through a surfaceless EGL context and read back pixel by pixel.
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "render/image_io.h"
#include "render/render_target.h"
#include "render/renderer.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"
#include "gl_test_env.h"
#include "test_images.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>

namespace kit {
namespace {

// Draws known shapes through the shared Renderer into a 64 x 64 off-screen surface and checks
// chosen pixels by value. A test calls begin(), issues draw calls, then endAndRead(), which closes
// the frame and hands back its bytes for at() and expectNear(). Renderer and EGL context outlive
// each test, so a setting changed in one test carries into the next unless it is set again.
// Expected colours are worked out by hand from premultiplied blending: source + destination x (1 -
// source alpha).
struct Px {
    int r, g, b, a;
};

class GLRendererTest : public ::testing::Test {
protected:
    // Asks for the context anew for each test: a valid one of 64 x 64 is handed back as it is,
    // otherwise it is destroyed and created again, so a test may leave it destroyed. REQUIRE_EGL
    // is an ASSERT, so without a context SetUp returns early and gtest does not run the test body.
    void SetUp() override {
        egl = gltest::context(64, 64);
        REQUIRE_EGL(egl);
        // The renderer is a singleton and several tests choose another clear colour, so opaque
        // black is set again here; the tests that expect {0, 0, 0, 255} outside their shapes rely
        // on it.
        r->setClearColor(Color4F(0, 0, 0, 1));
    }
    // gtest calls this before the fixture's members are destroyed, so the cache is emptied while
    // the pool and the temporary folder still exist.
    void TearDown() override { TextureCache::getInstance()->purge(); }
    // Design 32 x 32 points on 64 x 64 pixels: one point is two pixels.
    void begin() { r->beginFrame(Size(32, 32), Size(64, 64)); }
    // Must follow a begin(). The pixels are read only after endFrame(), and come back as tightly
    // packed RGBA rows starting at the top of the picture, although design points count y upwards.
    std::vector<uint8_t> endAndRead() {
        r->endFrame();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(r->readPixels(px, w, h));
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 64);
        return px;
    }
    // x and y count from the top-left, and w is the row length in pixels, which must be that of
    // the buffer: for a 16-wide target, (2, 14) starts at byte (14 * 16 + 2) * 4 = 904. There is
    // no bounds check, so the caller keeps both inside the picture.
    static Px at(const std::vector<uint8_t>& px, int x, int y, int w = 64) {
        const uint8_t* p = &px[(size_t(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Compares channel by channel with EXPECT, so one failure still shows the other channels. The
    // default tolerance of 2 leaves room for rounding in blending and 8-bit storage.
    static void expectNear(const Px& got, const Px& want, const char* where, int tol = 2) {
        EXPECT_LE(std::abs(got.r - want.r), tol) << where << " r=" << got.r;
        EXPECT_LE(std::abs(got.g - want.g), tol) << where << " g=" << got.g;
        EXPECT_LE(std::abs(got.b - want.b), tol) << where << " b=" << got.b;
        EXPECT_LE(std::abs(got.a - want.a), tol) << where << " a=" << got.a;
    }
    // Maps the whole texture onto a rectangle given in points. v is 0 at the top corners and 1 at
    // the bottom ones because pictures are stored top row first. The colour multiplies the texture
    // and is expected premultiplied: white at half opacity is (128, 128, 128, 128).
    static Quad fullQuad(float x0, float y0, float x1, float y1, Color4B c = Color4B(255, 255, 255, 255)) {
        Quad q;
        q.bl = {{x0, y0}, c, 0.f, 1.f};
        q.br = {{x1, y0}, c, 1.f, 1.f};
        q.tl = {{x0, y1}, c, 0.f, 0.f};
        q.tr = {{x1, y1}, c, 1.f, 0.f};
        return q;
    }

    // Declared first, so destroyed last of the members.
    AutoreleasePool pool;
    Renderer* r = Renderer::getInstance();
    EglOffscreen* egl = nullptr;
    test_support::TempDir tmp;
    // Members are initialised in the order they are declared, so tmp has to stand above dir. File
    // names are appended to dir directly, without adding a separator.
    std::string dir = tmp.path();
};

TEST_F(GLRendererTest, ContextHasStencilAndDrawsWithoutErrors) {
    EXPECT_TRUE(r->hasContext());
    EXPECT_EQ(egl->getStencilBits(), 8);
    EXPECT_EQ(r->getStencilBits(), 8);
    begin();
    r->drawSolidRect({0, 0}, {1, 1}, Color4F(1, 1, 1, 1));
    r->endFrame();
    // glGetError also reports an error recorded earlier and not yet fetched, so this covers the
    // set-up and the stencil queries as well as the draw.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLRendererTest, BatchesDrawnOutOfOrderAndBuffersMadeOnce) {
    const auto redPx = testimg::solid(2, 2, 255, 0, 0, 255), greenPx = testimg::solid(2, 2, 0, 255, 0, 255);
    Texture2D* red = Texture2D::createWithPixels(redPx.data(), 2, 2, true);
    Texture2D* green = Texture2D::createWithPixels(greenPx.data(), 2, 2, true);
    // Only the difference from this count matters, since buffers may have been made before this
    // test began.
    const unsigned long made = r->getBufferAllocations();
    for (int round = 0; round < 30; ++round) {
        begin();
        // red | green over red | red on its own: the last red joins the first batch, the green
        // stays over the red it covers.
        const Quad left = fullQuad(0, 0, 12, 32), middle = fullQuad(8, 0, 20, 32), right = fullQuad(24, 0, 32, 32);
        r->drawQuads(red, BlendFunc::ALPHA_PREMULTIPLIED, &left, 1);
        r->drawQuads(green, BlendFunc::ALPHA_PREMULTIPLIED, &middle, 1);
        // Joining the first batch draws this quad before the green one. That is allowed only
        // because they do not touch: the green ends at x = 20 and this begins at 24. With an
        // overlap the early draw would put it under the green.
        r->drawQuads(red, BlendFunc::ALPHA_PREMULTIPLIED, &right, 1);
        // Every few frames, more than the buffers hold in one go: they are written from the
        // start again, never made anew.
        if (round % 10 == 9) {
            std::vector<Quad> many(12000, fullQuad(30, 30, 31, 31));
            // A quad takes 4 vertices, so 12000 of them take 48000. The first red run joins left
            // and right: 12002 quads, 48008 vertices. A second would make 96008, past the limit,
            // and opens a new batch; green goes the same way. The quads lie in pixels 60 to 61
            // across, near the top, clear of the samples in row 32.
            for (Texture2D* t : {red, green, red, green}) r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, many.data(), many.size());
        }
        const std::vector<uint8_t> px = endAndRead();
        // The second run of each texture no longer fits its batch (65535 vertices): 4 calls.
        EXPECT_EQ(r->getFrameStats().drawCalls, round % 10 == 9 ? 4u : 2u);
        expectNear(at(px, 4, 32), {255, 0, 0, 255}, "left");
        expectNear(at(px, 30, 32), {0, 255, 0, 255}, "green over red");
        expectNear(at(px, 36, 32), {0, 255, 0, 255}, "green");
        expectNear(at(px, 56, 32), {255, 0, 0, 255}, "right");
        expectNear(at(px, 44, 32), {0, 0, 0, 255}, "the gap");
    }
    EXPECT_EQ(r->getBufferAllocations(), made) << "vertex and index buffers are made once per context";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLRendererTest, PointsMapToPixelsWithYUp) {
    r->setClearColor(Color4F(0, 0, 1, 1));
    begin();
    // 16 points are 32 pixels, so this covers columns 0 to 31 and rows 32 to 63 from the top. Its
    // inner corner is pixel (31, 32), and that of the other rectangle is (32, 31); sampling both
    // catches an offset of one pixel.
    r->drawSolidRect({0, 0}, {16, 16}, Color4F(1, 0, 0, 1));      // bottom-left quarter
    r->drawSolidRect({16, 16}, {32, 32}, Color4F(0, 1, 0, 0.5f));  // top-right, half green over blue
    const auto px = endAndRead();
    expectNear(at(px, 5, 60), {255, 0, 0, 255}, "bottom-left");
    expectNear(at(px, 31, 32), {255, 0, 0, 255}, "inner corner of the red quarter");
    // Half green over blue: green 255 x 0.5 = 128, blue 255 x 0.5 = 127, and alpha 0.5 + 1 x 0.5
    // stays full.
    expectNear(at(px, 32, 31), {0, 128, 127, 255}, "top-right");
    expectNear(at(px, 5, 5), {0, 0, 255, 255}, "top-left stays clear colour");
}

TEST_F(GLRendererTest, TexturesKeepTheirOrientationAndPremultiplyAlpha) {
    const auto quads = testimg::quadrants(8, 8);
    Texture2D* t = Texture2D::createWithPixels(quads.data(), 8, 8, true);
    // Nearest filtering gives each pixel one texel's colour, with no blend across the borders of
    // the quadrants.
    t->setAliasTexParameters();
    begin();
    const Quad q = fullQuad(0, 0, 32, 32);
    r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    auto px = endAndRead();
    expectNear(at(px, 10, 10), {255, 0, 0, 255}, "top-left red");
    expectNear(at(px, 50, 10), {0, 255, 0, 255}, "top-right green");
    expectNear(at(px, 10, 50), {0, 0, 255, 255}, "bottom-left blue");
    expectNear(at(px, 50, 50), {255, 255, 255, 255}, "bottom-right white");

    // A half-transparent red file over white: (255, 127, 127), not darkened at the edges.
    const std::string path =
        testimg::writePng(dir, "half.png", testimg::solid(4, 4, 255, 0, 0, 128), 4, 4);
    // The file holds straight alpha, (255, 0, 0, 128), which loading turns into (128, 0, 0, 128).
    // Over white, red is 128 + 127 = 255, while green and blue keep 127.
    Texture2D* half = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(half, nullptr);
    EXPECT_NE(half->getName(), 0u) << "uploaded at once when a context exists";
    r->setClearColor(Color4F(1, 1, 1, 1));
    begin();
    r->drawQuads(half, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    px = endAndRead();
    expectNear(at(px, 32, 32), {255, 127, 127, 255}, "premultiplied blend");
}

TEST_F(GLRendererTest, VertexColourAndOpacityModulateTheTexture) {
    const auto white = testimg::solid(2, 2, 255, 255, 255, 255);
    Texture2D* t = Texture2D::createWithPixels(white.data(), 2, 2, true);
    begin();
    const Quad tint = fullQuad(0, 0, 16, 32, Color4B(255, 128, 0, 255));
    // Over black this leaves 128 in each colour, and alpha 128 + 127 = 255. The two quads differ
    // only in vertex colour, which travels with the vertices and so does not split the batch.
    const Quad faded = fullQuad(16, 0, 32, 32, Color4B(128, 128, 128, 128));  // white at opacity 128, premultiplied
    r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &tint, 1);
    r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &faded, 1);
    const auto px = endAndRead();
    expectNear(at(px, 10, 32), {255, 128, 0, 255}, "tinted");
    expectNear(at(px, 50, 32), {128, 128, 128, 255}, "half opacity over black");
    EXPECT_EQ(r->getFrameStats().drawCalls, 1u) << "one texture, one blend: one call";
}

TEST_F(GLRendererTest, AlphaTestDiscardsFragmentsAtOrBelowTheThreshold) {
    // Left half alpha 255, right half alpha 64 (premultiplied red).
    std::vector<uint8_t> px8 = testimg::solid(8, 8, 255, 0, 0, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) {
            // Red is lowered along with alpha to keep the texel premultiplied. Alpha 64 is 64 /
            // 255 = 0.25, which lies between the two thresholds used below: 0.5 discards it and
            // 0.2 keeps it.
            uint8_t* p = &px8[(y * 8 + x) * 4];
            p[0] = 64;
            p[3] = 64;
        }
    Texture2D* t = Texture2D::createWithPixels(px8.data(), 8, 8, true);
    t->setAliasTexParameters();
    begin();
    const Quad q = fullQuad(0, 0, 32, 32);
    r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, ShaderKind::TextureAlphaTest, 0.5f);
    auto px = endAndRead();
    expectNear(at(px, 10, 32), {255, 0, 0, 255}, "kept");
    expectNear(at(px, 50, 32), {0, 0, 0, 255}, "discarded");
    // The same through the override used by clipping nodes, with a threshold the right half passes.
    begin();
    // The override takes effect on a draw call that names no shader of its own. It stays set in
    // the shared renderer until cleared, so it is cleared straight after the draw.
    r->setShaderOverride(ShaderKind::TextureAlphaTest, 0.2f);
    r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    r->clearShaderOverride();
    px = endAndRead();
    expectNear(at(px, 50, 32), {64, 0, 0, 255}, "kept at 0.2");
}

TEST_F(GLRendererTest, StencilLimitsDrawing) {
    begin();
    StencilState s;
    s.enabled = true;
    s.writeMask = 1;
    r->setStencilState(s);
    // Bit 0 has to be 0 everywhere before the shape is written. If it were left at 1, the later
    // GL_EQUAL test would pass outside the shape too.
    r->clearStencil(1);
    // With GL_NEVER every fragment fails the test, so no colour is written, but the fail operation
    // still runs: GL_REPLACE stores ref, 1, wherever the rectangle lies, which is pixels 16 to 47
    // both ways.
    s.func = GL_NEVER;
    s.ref = 1;
    s.valueMask = 1;
    s.fail = GL_REPLACE;
    r->setStencilState(s);
    r->drawSolidRect({8, 8}, {24, 24}, Color4F(1, 1, 1, 1));  // only into the stencil
    // ref and valueMask are still 1, so drawing now passes only where the first rectangle left a
    // 1. GL_KEEP stops the fragments that fail from changing the mask.
    s.func = GL_EQUAL;
    s.fail = GL_KEEP;
    r->setStencilState(s);
    r->drawSolidRect({0, 0}, {32, 32}, Color4F(0, 1, 0, 1));
    // Puts the default state back before the frame ends, so that the mask does not limit later
    // drawing.
    r->setStencilState(StencilState());
    const auto px = endAndRead();
    expectNear(at(px, 32, 32), {0, 255, 0, 255}, "inside the stencil");
    expectNear(at(px, 4, 4), {0, 0, 0, 255}, "outside");
    expectNear(at(px, 60, 32), {0, 0, 0, 255}, "outside right");
}

TEST_F(GLRendererTest, RenderTargetDrawsReadsBackAndSaves) {
    RenderTarget* rt = RenderTarget::create(16, 16);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getStencilBits(), 8);
    begin();
    // 8 points on 16 pixels keeps one point at two pixels. The 4 x 4 rectangle below therefore
    // fills columns 0 to 7 and rows 8 to 15 from the top, which is where (2, 14) is sampled.
    r->pushRenderTarget(rt, Size(8, 8));
    EXPECT_EQ(r->getStencilBits(), 8);
    r->clear(Color4F(0, 1, 0, 1));
    r->drawSolidRect({0, 0}, {4, 4}, Color4F(1, 0, 0, 1));  // bottom-left quarter
    r->popRenderTarget();
    std::vector<uint8_t> px;
    ASSERT_TRUE(rt->readPixels(px));
    expectNear(at(px, 2, 14, 16), {255, 0, 0, 255}, "target bottom-left");
    expectNear(at(px, 14, 2, 16), {0, 255, 0, 255}, "target top-right");

    // JPEG is lossy, hence the tolerance of 12 in this loop. It also stores no alpha, so the
    // opaque colours used here are what lets one set of expected values serve both formats.
    for (const char* name : {"rt.png", "rt.jpg"}) {
        const std::string path = dir + name;
        ASSERT_TRUE(rt->saveToFile(path)) << name;
        const auto bytes = image_io::readFile(path);
        std::vector<uint8_t> back;
        int w = 0, h = 0;
        ASSERT_TRUE(image_io::decodeRGBA(bytes.data(), bytes.size(), back, w, h)) << name;
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 16);
        expectNear(at(back, 2, 14, 16), {255, 0, 0, 255}, name, 12);
        expectNear(at(back, 14, 2, 16), {0, 255, 0, 255}, name, 12);
    }

    // Its texture drawn into the frame: rows come from the bottom, so v runs upwards.
    Quad q = fullQuad(0, 0, 32, 32);
    std::swap(q.bl.v, q.tl.v);
    std::swap(q.br.v, q.tr.v);
    // The frame begun before the push is still open, so this also shows that popRenderTarget()
    // made the frame the destination again, and that reading and saving the target left it usable.
    r->drawQuads(rt->getTexture(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    px = endAndRead();
    expectNear(at(px, 10, 54), {255, 0, 0, 255}, "frame bottom-left from the target");
    expectNear(at(px, 54, 10), {0, 255, 0, 255}, "frame top-right from the target");
}

TEST_F(GLRendererTest, ScreenshotRequestWritesTheFinishedFrame) {
    r->setClearColor(Color4F(0.2f, 0.4f, 0.6f, 1));
    const std::string path = dir + "shot.png";
    begin();
    r->drawSolidRect({0, 16}, {16, 32}, Color4F(1, 1, 0, 1));  // top-left quarter
    // Asked for while the frame is still open; the file has to be complete by the time
    // endAndRead() returns.
    r->requestScreenshot(path);
    const auto px = endAndRead();
    EXPECT_TRUE(r->lastScreenshotSaved());
    const auto bytes = image_io::readFile(path);
    std::vector<uint8_t> shot;
    int w = 0, h = 0;
    ASSERT_TRUE(image_io::decodeRGBA(bytes.data(), bytes.size(), shot, w, h));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    // PNG is lossless, so every byte must match the read-back: same size, same row order, same
    // channel order.
    EXPECT_EQ(shot, px);
    expectNear(at(shot, 8, 8), {255, 255, 0, 255}, "top-left in the file");
}

TEST_F(GLRendererTest, ContextLossRestoresTexturesAndTargets) {
    const std::string path = testimg::writePng(dir, "q.png", testimg::quadrants(8, 8), 8, 8);
    Texture2D* fileTex = TextureCache::getInstance()->addImage(path);
    const auto green = testimg::solid(2, 2, 0, 255, 0, 255);
    Texture2D* pixTex = Texture2D::createWithPixels(green.data(), 2, 2, true);
    // The test holds its own reference to this texture, and to the target below, across the loss,
    // and gives both back at the end.
    pixTex->retain();
    RenderTarget* rt = RenderTarget::create(8, 8);
    ASSERT_TRUE(fileTex && rt);
    rt->retain();
    fileTex->setAliasTexParameters();

    begin();
    r->pushRenderTarget(rt, Size(8, 8));
    r->clear(Color4F(1, 0, 1, 1));  // magenta: must survive the loss
    r->popRenderTarget();
    // Used unchanged before and after the loss, so any difference between the two frames comes
    // from the restored textures and not from the drawing.
    auto draw = [&] {
        const Quad a = fullQuad(0, 0, 16, 32), b = fullQuad(16, 0, 32, 16), c = fullQuad(16, 16, 32, 32);
        r->drawQuads(fileTex, BlendFunc::ALPHA_PREMULTIPLIED, &a, 1);
        r->drawQuads(pixTex, BlendFunc::ALPHA_PREMULTIPLIED, &b, 1);
        r->drawQuads(rt->getTexture(), BlendFunc::ALPHA_PREMULTIPLIED, &c, 1);
    };
    draw();
    const auto before = endAndRead();
    expectNear(at(before, 48, 16), {255, 0, 255, 255}, "render target before");

    ASSERT_TRUE(egl->recreateContext());
    EXPECT_EQ(fileTex->getName(), 0u) << "names of the old context are stale";
    // Until this call the textures have no valid name in the new context. It has to make them
    // again with their contents and also their filter, which in GL belongs to the texture object
    // and is lost with it.
    r->restoreContext();
    EXPECT_NE(fileTex->getName(), 0u);
    EXPECT_NE(pixTex->getName(), 0u);
    EXPECT_NE(rt->getTexture()->getName(), 0u);
    EXPECT_FALSE(fileTex->isAntiAlias()) << "filter kept";

    begin();
    draw();
    const auto after = endAndRead();
    // The target is not drawn into again after the loss, so its magenta quarter can only match if
    // its own pixels were brought back.
    EXPECT_EQ(before, after);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    pixTex->release();
    rt->release();
}

// Pictures too large for the game or for the context are refused from their header, with a log
// line that names the file and its size, never decoded.
TEST_F(GLRendererTest, PicturesOverTheSizeLimitsAreRefusedFromTheirHeader) {
    EXPECT_GE(r->getMaxTextureSize(), 2048) << "the context's own limit is known";
    const std::string wide = testimg::writePng(dir, "wide.png", testimg::solid(Texture2D::kMaxPictureSide + 1, 1, 9, 9, 9, 255),
                                               Texture2D::kMaxPictureSide + 1, 1);
    // Exactly at the limit on one side, which is still accepted: the limit is inclusive, and 4097
    // is the first size refused.
    const std::string fits = testimg::writePng(dir, "fits.png", testimg::solid(1, Texture2D::kMaxPictureSide, 9, 9, 9, 255), 1,
                                               Texture2D::kMaxPictureSide);
    // One pixel over the limit of 64 set below, yet far under the fixed limit for pictures, so
    // only the context's limit can refuse it.
    const std::string small = testimg::writePng(dir, "small.png", testimg::solid(65, 3, 9, 9, 9, 255), 65, 3);
    {
        ScopedLogCapture log;
        EXPECT_EQ(Texture2D::createWithFile(wide), nullptr);
        EXPECT_TRUE(log.contains("Texture2D: refused " + wide + ": 4097x1 pixels, more than the 4096 a side a picture may have"))
            << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_NE(Texture2D::createWithFile(fits), nullptr);
    }
    // A context that takes less (a phone's 2048, here 64) refuses what it cannot hold.
    r->limitTextureSize(64);
    {
        ScopedLogCapture log;
        EXPECT_EQ(Texture2D::createWithFile(small), nullptr);
        EXPECT_TRUE(log.contains("Texture2D: refused " + small + ": 65x3 pixels, more than the 64 a side this GL context takes"));
    }
    // Zero lifts the lowered limit, which would otherwise stay in the shared renderer for later
    // tests. The same file loading now shows that the size limit alone had refused it.
    r->limitTextureSize(0);
    EXPECT_NE(Texture2D::createWithFile(small), nullptr);
}

TEST_F(GLRendererTest, LazyUploadCoversTexturesMadeBeforeTheContext) {
    // A texture known only by size (made while there was no context) uploads when first drawn.
    egl->destroyContext();
    const std::string path = testimg::writePng(dir, "late.png", testimg::solid(4, 4, 0, 0, 255, 255), 4, 4);
    // Without a context the texture is still created, but its name stays 0 as there is nothing to
    // upload to.
    Texture2D* t = Texture2D::createWithFile(path);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getName(), 0u);
    egl = gltest::context(64, 64);
    REQUIRE_EGL(egl);
    begin();
    const Quad q = fullQuad(0, 0, 32, 32);
    // The test never calls restoreContext() itself, so the upload has to happen by the time this
    // draw is carried out.
    r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    const auto px = endAndRead();
    expectNear(at(px, 32, 32), {0, 0, 255, 255}, "drawn after a lazy upload");
}


TEST_F(GLRendererTest, OverlaidQuadIsItsPicturesStackedOverTheBackdrop) {
    // One texture: the left half opaque red, the right half white at alpha 64 (premultiplied).
    std::vector<uint8_t> px8(8 * 4 * 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &px8[(size_t(y) * 8 + x) * 4];
            if (x < 4) p[0] = 255, p[3] = 255;
            else p[0] = p[1] = p[2] = p[3] = 64;
        }
    Texture2D* t = Texture2D::createWithPixels(px8.data(), 8, 4, true);
    t->setAliasTexParameters();
    auto pictureQuad = [&](float x0, float x1, float u0, float u1, Color4B c) {
        Quad q = fullQuad(x0, 0, x1, 32, c);
        // u picks the half of the texture to show: 0 to 0.5 is the red, 0.5 to 1 the white.
        q.bl.u = q.tl.u = u0;
        q.br.u = q.tr.u = u1;
        return q;
    };
    // Layer by layer: a blue backdrop, the faded white (opacity 128) over it, then the red over
    // that at opacity 128: the left half of the frame.
    begin();
    r->drawSolidRect(Vec2(0, 0), Vec2(16, 32), Color4F(0, 0, 1, 1), BlendFunc::DISABLE);
    const Quad white = pictureQuad(0, 16, 0.5f, 1.f, Color4B(128, 128, 128, 128));
    const Quad red = pictureQuad(0, 16, 0.f, 0.5f, Color4B(128, 128, 128, 128));
    r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &white, 1);
    r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &red, 1);
    // In one pass: the white as the picture, the red as its overlay (half a texture to the left).
    Overlay overlay;
    // Added to the quad's own u: its 0.5 to 1 becomes 0 to 0.5, the red half, so one quad samples
    // both pictures.
    overlay.offsetU = -0.5f;
    overlay.color = Color4F(128 / 255.f, 128 / 255.f, 128 / 255.f, 128 / 255.f);
    overlay.backdrop = Color4F(0, 0, 1, 1);
    const Quad composed = pictureQuad(16, 32, 0.5f, 1.f, Color4B(128, 128, 128, 128));
    // The backdrop is already mixed in and the result is opaque, so blending is off; blending
    // against the frame would count what lies beneath a second time.
    r->drawOverlaidQuads(t, BlendFunc::DISABLE, &composed, 1, overlay);
    const auto px = endAndRead();
    const Px layered = at(px, 10, 32), oneGo = at(px, 50, 32);
    expectNear(oneGo, layered, "one pass as layer by layer", 1);
    // White is 64 x 128 / 255 = 32, which over blue gives (32, 32, 255). Red at alpha 128 then
    // keeps 127 / 255 of that: 128 + 16 = 144, 16 and 127.
    expectNear(layered, {144, 16, 127, 255}, "the three layers");
}

TEST_F(GLRendererTest, TheFramesClearCanTakeItsBackdropColour) {
    r->setClearColor(Color4F(1, 0, 0, 1));
    begin();
    // Called right after begin(), before anything is drawn. True means the clear takes this
    // colour, so no full-size backdrop quad is needed; it holds for this frame only, as the next
    // one shows.
    EXPECT_TRUE(r->setFrameClearColor(Color4F(0, 0, 1, 1)));
    r->drawSolidRect(Vec2(0, 0), Vec2(16, 32), Color4F(0, 1, 0, 1), BlendFunc::DISABLE);
    auto px = endAndRead();
    expectNear(at(px, 5, 5), {0, 255, 0, 255}, "drawn after the clear");
    expectNear(at(px, 50, 5), {0, 0, 255, 255}, "cleared to the backdrop");
    begin();
    px = endAndRead();
    expectNear(at(px, 50, 5), {255, 0, 0, 255}, "the clear colour again");
    // Into a render target the frame's clear has happened: the caller draws its colour.
    begin();
    RenderTarget* target = RenderTarget::create(8, 8);
    ASSERT_NE(target, nullptr);
    r->pushRenderTarget(target, Size(8, 8));
    // False means nothing was changed: the frame still ends up in the ordinary clear colour, and
    // the caller has to draw the backdrop itself.
    EXPECT_FALSE(r->setFrameClearColor(Color4F(0, 0, 1, 1)));
    r->popRenderTarget();
    px = endAndRead();
    expectNear(at(px, 50, 5), {255, 0, 0, 255}, "cleared to the clear colour");
}

TEST_F(GLRendererTest, PictureBetweenColoursIsThePictureStackedBetweenThem) {
    // A picture of white at alpha 64 (premultiplied), drawn at opacity 128.
    std::vector<uint8_t> px4(4 * 4 * 4, 64);
    Texture2D* t = Texture2D::createWithPixels(px4.data(), 4, 4, true);
    t->setAliasTexParameters();
    const Color4B half(128, 128, 128, 128);
    const Color4F halfF(128 / 255.f, 128 / 255.f, 128 / 255.f, 128 / 255.f);
    struct Case {
        const char* name;
        bool colorOver;  // a vertex colour that is not opaque lies over the picture
        Color4B vertex;  // premultiplied
    };
    // Under: an opaque green row colour under the picture. Over: red at alpha 128 over the
    // picture, which lies over a blue backdrop.
    const Case cases[] = {{"vertex colour under", false, Color4B(0, 255, 0, 255)},
                          {"vertex colour over", true, Color4B(128, 0, 0, 128)}};
    for (const Case& c : cases) {
        begin();
        // Layer by layer, in the left half of the frame.
        if (!c.colorOver) {
            r->drawSolidRect(Vec2(0, 0), Vec2(16, 32), Color4F(0, 1, 0, 1), BlendFunc::DISABLE);
        } else {
            r->drawSolidRect(Vec2(0, 0), Vec2(16, 32), Color4F(0, 0, 1, 1), BlendFunc::DISABLE);
        }
        const Quad layered = fullQuad(0, 0, 16, 32, half);
        r->drawQuads(t, BlendFunc::ALPHA_PREMULTIPLIED, &layered, 1);
        if (c.colorOver) {
            const Quad over = fullQuad(0, 0, 16, 32, c.vertex);
            // No texture is bound for this draw: ShaderKind::Color paints the vertex colour alone.
            r->drawQuads(nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &over, 1, ShaderKind::Color);
        }
        // In one pass, in the right half.
        Overlay between;
        between.color = halfF;
        // Given in both cases, but it shows only when the vertex colour lies over the picture. In
        // the other case the opaque green covers it, so the blue there is 32, from the picture
        // alone.
        between.backdrop = Color4F(0, 0, 1, 1);
        const Quad oneGo = fullQuad(16, 0, 32, 32, c.vertex);
        r->drawOverlaidQuads(t, BlendFunc::DISABLE, &oneGo, 1, between, ShaderKind::TextureBetween);
        const auto px = endAndRead();
        expectNear(at(px, 50, 32), at(px, 10, 32), c.name, 1);
        // The picture is white at 32 (64 at half opacity); the red over it leaves half of what is under.
        const Px want = c.colorOver ? Px{128 + 16, 16, 127, 255} : Px{32, 32 + 223, 32, 255};
        // Checks the layered half against fixed numbers too, since the comparison above would also
        // pass if both ways were wrong alike. Red over (32, 32, 255) gives 128 + 16, 16 and 127.
        expectNear(at(px, 10, 32), want, c.name);
    }
}

TEST_F(GLRendererTest, TexturePixelsReadBackFromTheirTopLeft) {
    // 4 x 3 pixels, each its own colour (opaque, so premultiplying leaves them as they are).
    std::vector<uint8_t> rgba;
    // Red tells the column (0, 10, 20, 30) and green the row (100, 110, 120), so a shifted,
    // mirrored or upside-down read shows in the values.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (uint8_t v : {uint8_t(10 * x), uint8_t(100 + 10 * y), uint8_t(7), uint8_t(255)}) rgba.push_back(v);
    Texture2D* t = Texture2D::createWithPixels(rgba.data(), 4, 3, true);
    ASSERT_NE(t, nullptr);
    std::vector<uint8_t> got;
    // The arguments are left, top, width and height, so the first pixel returned is column 1, row
    // 1: red 10, green 110.
    ASSERT_TRUE(r->readTexturePixels(t, 1, 1, 2, 2, got));
    ASSERT_EQ(got.size(), size_t(2 * 2 * 4));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const uint8_t* p = &got[size_t(y * 2 + x) * 4];
            EXPECT_EQ(p[0], 10 * (x + 1)) << "column " << x + 1;
            EXPECT_EQ(p[1], 100 + 10 * (y + 1)) << "row " << y + 1 << " from the top";
        }
    ASSERT_TRUE(r->readTexturePixels(t, 0, 0, 4, 3, got));
    EXPECT_EQ(got, rgba) << "the whole picture as uploaded";
    // Nothing outside the picture, and the frame being drawn is not disturbed.
    EXPECT_FALSE(r->readTexturePixels(t, 3, 0, 2, 1, got));
    // A region that is partly outside is refused as a whole, not cut down: the read above wants
    // columns 3 and 4 of a picture with columns 0 to 3, and this one starts above the top row.
    EXPECT_FALSE(r->readTexturePixels(t, 0, -1, 1, 1, got));
    EXPECT_FALSE(r->readTexturePixels(nullptr, 0, 0, 1, 1, got));
    begin();
    r->drawSolidRect({0, 0}, {16, 32}, Color4F(0, 1, 0, 1), BlendFunc::DISABLE);
    // Reads in the middle of an open frame. The rectangles before and after it must both arrive,
    // so the read may neither drop drawing already submitted nor leave the frame's destination
    // changed.
    ASSERT_TRUE(r->readTexturePixels(t, 0, 0, 1, 1, got));
    r->drawSolidRect({16, 0}, {32, 32}, Color4F(0, 0, 1, 1), BlendFunc::DISABLE);
    const auto px = endAndRead();
    expectNear(at(px, 5, 5), {0, 255, 0, 255}, "drawn before the read");
    expectNear(at(px, 50, 5), {0, 0, 255, 255}, "drawn after the read");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace kit
