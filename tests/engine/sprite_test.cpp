/*
 * Loads a real sprite sheet under the null view and checks that frame sizes are kept in pixels
 * while sprites report points.
 */
#include "engine_test_support.h"

#include "nodes/scene.h"
#include "nodes/sprite.h"
#include "nodes/sprite_batch_node.h"
#include "nodes/sprite_frame.h"
#include "nodes/sprite_frame_cache.h"
#include "render/renderer.h"

using namespace kit;

namespace kit_test {
namespace {

class SpriteTest : public EngineTest {
protected:
    // The frame cache is a singleton, so its frames would otherwise reach the next test.
    void TearDown() override {
        SpriteFrameCache::getInstance()->purge();
        EngineTest::TearDown();
    }
};

TEST_F(SpriteTest, GameSheetFramesHavePointSizesWithoutGL) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("std_parts_1.plist", "std_parts_1.png"));
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("mode_bg.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRectInPixels(), Rect(646.f, 2.f, 640.f, 1440.f));
    Sprite* s = Sprite::createWithSpriteFrameName("mode_bg.png");
    ASSERT_NE(s, nullptr);
    // 640 x 1440 pixels divided by the content scale of 2.
    EXPECT_EQ(s->getContentSize(), Size(320.f, 720.f));
}

}  // namespace
}  // namespace kit_test
