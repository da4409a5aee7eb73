// The off-screen EGL view: a surfaceless context of its own, no display needed.
#include "view_fixture.h"

#include "views/offscreen_view.h"
#include "render/image_io.h"
#include "render/renderer.h"
#include "test_images.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST_F(ViewTest, OffscreenViewHasAStencilledContextOfTheAskedSize) {
    OffscreenView* v = OffscreenView::create(90, 160);
    ASSERT_NE(v, nullptr) << "EGL surfaceless context (Mesa) is required";
    EXPECT_TRUE(v->hasContext());
    EXPECT_TRUE(v->isHeadless());
    EXPECT_EQ(v->getFrameSize(), Size(90, 160));
    EXPECT_EQ(v->getStencilBits(), 8);
    EXPECT_TRUE(Renderer::getInstance()->hasContext());

    test_support::TempDir tmp;
    Renderer* r = Renderer::getInstance();
    r->setClearColor(Color4F(1, 0, 0, 1));
    // The logical size is half the pixel size, so one unit covers two pixels and the 40-unit-high
    // rectangle fills 80 of the 160 rows.
    r->beginFrame(Size(45, 80), Size(90, 160));
    r->drawSolidRect({0, 0}, {45, 40}, Color4F(0, 0, 1, 1));  // lower half blue
    r->endFrame();
    v->swapBuffers();
    const std::string path = tmp.path() + "frame.png";
    ASSERT_TRUE(v->saveScreenshot(path));
    const auto bytes = image_io::readFile(path);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // A fatal check, because indexing px below would read out of bounds if decoding failed.
    ASSERT_TRUE(image_io::decodeRGBA(bytes.data(), bytes.size(), px, w, h));
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 160);
    // Drawing counts y from the bottom, but the decoded picture starts with its top row, so px[0]
    // is the red byte of the top left pixel.
    EXPECT_EQ(px[0], 255) << "top row red";
    // Row 159 starts at pixel 159 * 90 = 14310, byte 57240; adding 2 picks its blue channel.
    EXPECT_EQ(px[(159 * 90) * 4 + 2], 255) << "bottom row blue";

    v->dropContext();
    EXPECT_FALSE(v->hasContext());
    EXPECT_FALSE(r->hasContext());
    EXPECT_FALSE(v->saveScreenshot(path + "2"));
    ASSERT_TRUE(v->createContext());
    EXPECT_TRUE(r->hasContext());
    // The renderer is shared by the whole process, so the red clear colour would otherwise carry
    // over into later tests.
    r->setClearColor(Color4F(0, 0, 0, 1));
}

TEST_F(ViewTest, ClosingAnOlderViewLeavesTheNewerOneDrawing) {
    OffscreenView* first = OffscreenView::create(16, 16);
    ASSERT_NE(first, nullptr);
    // This reference keeps the first view alive until the release below, after the second exists.
    first->retain();
    OffscreenView* second = OffscreenView::create(32, 32);  // the renderer now draws with this one
    ASSERT_NE(second, nullptr);
    first->release();  // destroys the first context
    Renderer* r = Renderer::getInstance();
    ASSERT_TRUE(r->hasContext());
    r->setClearColor(Color4F(0, 1, 0, 1));
    r->beginFrame(Size(32, 32), Size(32, 32));
    // Nothing is drawn in between, so the clear alone must turn the picture green.
    r->endFrame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(r->readPixels(px, w, h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(px[1], 255) << "the second view still draws";
    EXPECT_EQ(r->checkGLError("after closing the first view"), 0u);
    r->setClearColor(Color4F(0, 0, 0, 1));
}

TEST_F(ViewTest, OffscreenViewRefusesBadSizes) {
    EXPECT_EQ(OffscreenView::create(0, 10), nullptr);
    EXPECT_EQ(OffscreenView::create(10, -1), nullptr);
}

}  // namespace
}  // namespace kit
