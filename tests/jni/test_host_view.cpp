// The host surface's view: with no GL context current it makes a surfaceless one of its own
// (headless, fixed frames, can be dropped and made again); with a host's context current it
// draws into that one on the wall clock and never throws it away.

#include "base/log.h"
#include "views/host_view.h"
#include "render/egl_offscreen.h"
#include "render/renderer.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

namespace {

class HostViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::setLogToStderr(false);
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    void TearDown() override { kit::setLogToStderr(true); }
    kit::ScopedLogCapture log;
};

TEST_F(HostViewTest, WithoutACurrentContextTheViewMakesItsOwnAndCanLoseIt) {
    kit::HostView* view = kit::HostView::create(90, 160);
    ASSERT_NE(nullptr, view);
    view->retain();
    kit::Renderer* renderer = kit::Renderer::getInstance();
    ASSERT_TRUE(view->attachContext());
    EXPECT_TRUE(view->ownsContext());
    EXPECT_TRUE(view->hasContext());
    EXPECT_TRUE(view->isHeadless()) << "nobody watches a context of its own: fixed frames";
    EXPECT_TRUE(renderer->hasContext());
    const unsigned generation = renderer->getContextGeneration();
    GLint viewport[4] = {};
    EXPECT_NE(0u, renderer->getDefaultFramebuffer()) << "it draws into a framebuffer of the surface size";

    // A second attach keeps the same context (a second nativeInit without a loss).
    ASSERT_TRUE(view->attachContext());
    EXPECT_EQ(generation, renderer->getContextGeneration());

    ASSERT_TRUE(view->dropContext());
    EXPECT_FALSE(view->hasContext());
    EXPECT_FALSE(renderer->hasContext());
    ASSERT_TRUE(view->attachContext());
    EXPECT_TRUE(renderer->hasContext());
    EXPECT_GT(renderer->getContextGeneration(), generation) << "a new context after the loss";
    renderer->beginFrame(kit::Size(320, 568), view->getFrameSize());
    glGetIntegerv(GL_VIEWPORT, viewport);
    renderer->endFrame();
    EXPECT_EQ(90, viewport[2]);
    EXPECT_EQ(160, viewport[3]);
    view->dropContext();
    view->release();
}

TEST_F(HostViewTest, AHostsContextIsUsedAsItIsAndNeverDropped) {
    kit::EglOffscreen host;  // the host's context: current on this thread, its own framebuffer bound
    ASSERT_TRUE(host.create(60, 100)) << "EGL surfaceless context (Mesa) is required";
    kit::HostView* view = kit::HostView::create(60, 100);
    ASSERT_NE(nullptr, view);
    view->retain();
    ASSERT_TRUE(view->attachContext());
    EXPECT_FALSE(view->ownsContext());
    EXPECT_TRUE(view->hasContext());
    EXPECT_FALSE(view->isHeadless()) << "a host's surface runs on the wall clock";
    EXPECT_EQ(host.getFramebuffer(), kit::Renderer::getInstance()->getDefaultFramebuffer())
        << "frames go to what the host had bound";
    EXPECT_FALSE(view->dropContext());
    EXPECT_TRUE(log.contains("the context is the host's"));
    EXPECT_TRUE(view->hasContext());
    view->release();
    host.destroyContext();
}

TEST_F(HostViewTest, ASurfaceWithoutPixelsIsRefused) {
    EXPECT_EQ(nullptr, kit::HostView::create(0, 100));
    EXPECT_EQ(nullptr, kit::HostView::create(100, -1));
    EXPECT_TRUE(log.contains("HostView: bad size"));
}

}  // namespace
