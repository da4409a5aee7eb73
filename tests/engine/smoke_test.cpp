/*
 * Runs one scene through the Director to see that its layer starts, its timer fires and the design
 * size holds.
 */
#include "engine_test_support.h"

#include "nodes/scene.h"
#include "nodes/layer.h"

using namespace kit;

namespace kit_test {
namespace {
class SmokeTest : public EngineTest {};

TEST_F(SmokeTest, SceneRunsTimersAndUpdates) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    int calls = 0;
    layer->schedule([&](float) { ++calls; }, 0.1f, "tick");
    director()->runWithScene(scene);
    EXPECT_TRUE(layer->isRunning());
    // 60 frames are 1 s, which holds ten 0.1 s turns.
    frames(60);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(director()->getWinSize(), Size(320.f, 568.f));
}
}  // namespace
}  // namespace kit_test
