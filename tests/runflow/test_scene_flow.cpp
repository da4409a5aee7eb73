// The play scene through a run: states, layer visibility, host calls, leaving, ownership.

#include "runflow_scene_fixture.h"

namespace {

using runflow_test::SceneTest;

TEST_F(SceneTest, BuildsEveryChildWithItsTagAndZOrder) {
    startScene(kGameModeNormal, false);
    struct Row { int tag; int z; };
    for (Row row : {Row{1, 1}, Row{4, 4}, Row{99, 99}}) {
        kit::Node* child = scene->getChildByTag(row.tag);
        ASSERT_NE(child, nullptr) << "tag " << row.tag;
        EXPECT_EQ(child->getZOrder(), row.z) << "tag " << row.tag;
    }
    EXPECT_EQ(scene->getMainLayer()->gameScene, scene);
    EXPECT_EQ(scene->getPauseLayer()->scene, scene);
    EXPECT_FALSE(scene->getCoverLayer()->isCoverShown());
}

}  // namespace
