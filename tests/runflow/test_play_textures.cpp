// What a frame of play draws in a row lies on one texture, in every language, so each run costs one
// draw call: the sky's pictures (with a wall drawn right after them), the other walls, the field's
// pictures with the hero's and the enemy's skeletons and the score characters, and the display's
// buttons and badges with the pause icon. A picture moved to another sheet splits its run.
#include "runflow_scene_fixture.h"

#include "nodes/sprite_frame.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"
#include "skeleton/skeleton_data.h"
#include "skeleton/skeleton_data_cache.h"

#include <map>
#include <string>
#include <vector>

namespace runflow_test {
namespace {

struct DrawRun {
    const char* what;
    std::vector<const char*> frames;
    std::vector<const char*> skeletons;  // skeleton file, atlas file pairs
    const char* texture;                 // a texture the run draws by name ("" for none)
};

const DrawRun kRuns[] = {
    {"sky and the wall after it",
     {"game_bg_stars.png", "game_bg_gradation.png", "game_bg_landscape.png", "game_bg_white.png",
      "game_bg_cloud_01.png", "game_bg_cloud_02.png", "game_bg_cloud_03.png", "game_wall4.png"},
     {},
     ""},
    {"the other walls", {"game_wall1.png", "game_wall2.png", "game_wall3.png"}, {}, ""},
    {"the field and the score label",
     {"game_ground.png", "game_block1.png", "game_block2.png", "game_needle.png", "game_human_jump_eff.png",
      "game_die_arrow.png", "score_std_0.png", "score_stroke_9.png", "score_std_unit_m.png", "score_std_dot.png"},
     {"game_player.json", "game_player.atlas", "game_enemy.json", "game_enemy.atlas"},
     "std_parts_1.png"},  // the label's batch node draws this texture by name
    {"the display",
     {"game_btn_jump_u.png", "game_btn_jump_d.png", "game_mode_1.png", "game_mode_2.png", "game_mode_3.png",
      "cmm_icon_pause_u.png", "cmm_icon_pause_d.png"},
     {},
     ""},
};

class PlayTexturesTest : public SceneTest, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        SceneTest::TearDown();
        test_support::loadGameSheets("en");
    }
};

TEST_P(PlayTexturesTest, WhatAFrameDrawsInARowSharesATexture) {
    test_support::loadGameSheets(GetParam());
    kit::SpriteFrameCache* frames = kit::SpriteFrameCache::getInstance();
    for (const DrawRun& run : kRuns) {
        std::map<const kit::Texture2D*, std::vector<std::string>> byTexture;
        for (const char* name : run.frames) {
            kit::SpriteFrame* frame = frames->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            byTexture[frame->getTexture()].push_back(name);
        }
        for (size_t i = 0; i + 1 < run.skeletons.size(); i += 2) {
            auto data = kit::SkeletonDataCache::getInstance()->getSkeletonData(run.skeletons[i], run.skeletons[i + 1], 1.f);
            ASSERT_NE(data, nullptr) << run.skeletons[i];
            byTexture[data->getTexture()].push_back(std::string(run.skeletons[i + 1]) + "'s page");
        }
        if (*run.texture) byTexture[kit::TextureCache::getInstance()->addImage(run.texture)].push_back(run.texture);
        if (byTexture.size() == 1) continue;
        std::string split;
        for (const auto& [texture, names] : byTexture) {
            split += "\n  " + (texture ? texture->getPath() : std::string("(none)")) + ":";
            for (const std::string& n : names) split += " " + n;
        }
        ADD_FAILURE() << GetParam() << ": " << run.what << " lie on " << byTexture.size() << " textures:" << split;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayTexturesTest, ::testing::Values("en", "ja", "ko"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace runflow_test
