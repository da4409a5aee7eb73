// A clipping node without a GL context: no stencil, so its children draw unclipped (counted).
#include "base/autorelease_pool.h"
#include "core/director.h"
#include "nodes/clipping_node.h"
#include "nodes/draw_node.h"
#include "nodes/layer_color.h"
#include "nodes/scene.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(ClippingWithoutContext, ChildrenDrawUnclippedAndTheStencilNodeRunsOnStage) {
    AutoreleasePool pool;
    Director* d = Director::getInstance();
    ASSERT_FALSE(Renderer::getInstance()->hasContext());
    DrawNode* stencil = DrawNode::create();
    stencil->drawDot(Vec2(10, 10), 5, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(LayerColor::create(Color4B(1, 2, 3, 255), 10, 10));
    clip->addChild(LayerColor::create(Color4B(1, 2, 3, 255), 10, 10));
    Scene* s = Scene::create();
    s->addChild(clip);
    d->runWithScene(s);
    EXPECT_TRUE(stencil->isRunning()) << "the stencil node enters the stage with its clipping node";
    d->mainLoop();
    const Renderer::FrameStats st = Renderer::getInstance()->getFrameStats();
    EXPECT_EQ(st.quads, 2u) << "both children, nothing of the stencil";
    EXPECT_EQ(st.drawCalls, 1u);
    // Replacing the stencil node moves the stage membership to the new one.
    DrawNode* other = DrawNode::create();
    clip->setStencil(other);
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_TRUE(other->isRunning());
    d->purge();
    EXPECT_FALSE(other->isRunning());
}

}  // namespace
}  // namespace kit
