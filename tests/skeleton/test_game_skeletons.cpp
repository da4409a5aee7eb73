// Every skeleton the game ships loads with its atlas and plays each of its animations, once and
// looping, with sound numbers all the way.

#include "base/autorelease_pool.h"
#include "core/director.h"
#include "platform/file_utils.h"
#include "render/renderer.h"
#include "render/texture_cache.h"
#include "skeleton/skeleton_animation.h"
#include "skeleton/skeleton_data_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <fstream>
#include <set>

using namespace kit;

namespace {

// One row per skeleton: file names without a directory, which FileUtils finds under the resource
// root and "hd" order that SetUp gives it.
struct GameSkeleton {
    const char* json;
    const char* atlas;
    std::vector<std::string> animations;  // the names the game sets
};

// Three rows name game_title.atlas, so five skeletons need three atlases. The atlas count at the
// end of the play test depends on this; a row with a new atlas changes that number.
const GameSkeleton kSkeletons[] = {
    {"game_enemy.json", "game_enemy.atlas", {"fly"}},
    {"game_player.json", "game_player.atlas", {"stand", "jump", "hold", "drop"}},
    {"game_title_start.json", "game_title.atlas", {"fadein2", "fadeout2"}},
    {"game_title_clear.json", "game_title.atlas", {"fadein", "fadeout"}},
    {"game_title_gameover.json", "game_title.atlas", {"fadein", "fadeout"}},
};

class GameSkeletonsTest : public ::testing::Test {
protected:
    // The defaults come back first and the test's own root and search order go on top. The
    // skeleton cache is emptied so that the atlas count at the end covers what this test loaded
    // and nothing from an earlier one.
    void SetUp() override {
        FileUtils::getInstance()->resetToDefaults();
        FileUtils::getInstance()->setResourceRoot(SKYHOP_TEST_ASSETS);
        FileUtils::getInstance()->setSearchResolutionsOrder({"hd"});
        Director::getInstance()->purge();
        Director::getInstance()->setContentScaleFactor(2.f);
        SkeletonDataCache::getInstance()->purge();
    }
    void TearDown() override {
        SkeletonDataCache::getInstance()->purge();
        TextureCache::getInstance()->purge();
        FileUtils::getInstance()->resetToDefaults();
    }
    // As a fixture member the pool is destroyed after TearDown, so nodes handed to it stay usable
    // through the whole test body.
    AutoreleasePool pool;
};

// Everything posed is finite and of a plausible size; returns the number of quads drawn.
size_t checkPose(const SkeletonAnimation* node, const std::string& where) {
    // Asking a const node for its skeleton brings a stale pose up to date without counting as a
    // change by hand, so checking a frame does not disturb the playback.
    for (const Bone& b : node->getSkeleton().getBones()) {
        const AffineTransform& w = b.world;
        for (float v : {w.a, w.b, w.c, w.d, w.tx, w.ty}) {
            // The first bad bone value ends the check with 0 quads, since corners computed from it
            // would add further failures with the same cause.
            if (!std::isfinite(v) || std::fabs(v) > 1e4f) {
                ADD_FAILURE() << where << ": bone " << b.data->name << " has world value " << v;
                return 0;
            }
        }
    }
    for (const Slot& s : node->getSkeleton().getSlots()) {
        // The range test is written as a negation so that NaN, which fails both comparisons, is
        // reported too.
        for (float c : {s.color.r, s.color.g, s.color.b, s.color.a})
            if (!(c >= 0.f && c <= 1.f)) ADD_FAILURE() << where << ": slot " << s.data->name << " colour " << c;
    }
    std::vector<Quad> quads;
    // With the identity transform the corners stay in the node's own space, so a corner's length
    // is its distance from the node's origin, which is what the reach bounds. The slack allows for
    // float rounding: a reach of 100 admits corners up to about 100.011.
    const size_t n = node->getSkeleton().buildQuads(AffineTransform::identity(), Color4F(), true, quads);
    // Drawing culls with the reach: no pose may go beyond it.
    for (const Quad& q : quads)
        for (const V2F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr})
            if (v->vertices.length() > node->getReach() * 1.0001f + 1e-3f)
                ADD_FAILURE() << where << ": a corner " << v->vertices.length() << " points out, beyond the reach "
                              << node->getReach();
    return n;
}

std::vector<std::string> filesIn(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> out;
    // A directory that cannot be opened gives an empty list, not an error; the caller has to check
    // for that itself.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            // The size test comes first because the subtraction would wrap around for a name
            // shorter than the suffix. It also drops a file called just ".json".
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Checks one direction, that what is shipped is listed. A listed file that is not shipped shows up
// in the play test, where create yields null.
TEST_F(GameSkeletonsTest, TheTableCoversEverySkeletonAndAtlasShipped) {
    const std::string hd = std::string(SKYHOP_TEST_ASSETS) + "/hd/";
    std::set<std::string> listed;
    for (const GameSkeleton& g : kSkeletons) {
        listed.insert(g.json);
        listed.insert(g.atlas);
    }
    std::vector<std::string> shipped = filesIn(hd, ".atlas");
    for (const std::string& json : filesIn(hd, ".json")) {
        std::ifstream in(hd + json);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Other JSON files may live in the same directory; a "bones" key marks a skeleton.
        if (text.find("\"bones\"") != std::string::npos) shipped.push_back(json);
    }
    EXPECT_FALSE(shipped.empty());
    for (const std::string& f : shipped) EXPECT_TRUE(listed.count(f)) << f << " is shipped but not tested here";
}

TEST_F(GameSkeletonsTest, EverySkeletonLoadsAndPlaysEachAnimationOnceAndLooping) {
    for (const GameSkeleton& g : kSkeletons) {
        SCOPED_TRACE(g.json);
        SkeletonAnimation* node = SkeletonAnimation::create(g.json, g.atlas, 1.f);
        ASSERT_NE(node, nullptr);
        EXPECT_GT(checkPose(node, "setup pose"), 0u) << "the setup pose shows nothing";

        std::set<std::string> names;
        // The names come from the file, so animations the table does not mention are played as
        // well; the table's names must be among them.
        for (const SkeletonClip& a : node->getSkeletonData().animations) names.insert(a.name);
        for (const std::string& wanted : g.animations) EXPECT_TRUE(names.count(wanted)) << "no " << wanted;

        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const SkeletonClip* anim = node->getSkeletonData().findAnimation(name);
            ASSERT_TRUE(node->setAnimation(0, name, false));
            node->update(0.f);
            size_t drawn = checkPose(node, name + " at 0");
            // Two spare frames make sure the end is passed despite rounding in the summed steps:
            // 0.5 s gives 30 + 2 = 32 steps, about 0.533 s.
            const int frames = int(std::ceil(anim->duration * 60.f)) + 2;
            for (int i = 0; i < frames; ++i) {
                node->update(1.f / 60.f);
                // The largest count over all frames is kept, because a fade may rightly show
                // nothing at its first or last frame.
                drawn = std::max(drawn, checkPose(node, name + " frame " + std::to_string(i)));
            }
            EXPECT_TRUE(node->isAnimationComplete());
            // A track played once stops exactly at its duration although the steps ran beyond it.
            EXPECT_FLOAT_EQ(node->getTrackTime(), anim->duration);
            EXPECT_GT(drawn, 0u) << "nothing was ever drawn";
            // A banner has come in by the end of its in-animation.
            if (name.rfind("fadein", 0) == 0) {
                EXPECT_GT(checkPose(node, name + " end"), 0u);
            }

            ASSERT_TRUE(node->setAnimation(0, name, true));
            // Half a second more than the single run, so the loop has wrapped: 2 s gives 152
            // steps, about 2.533 s, and a track time near 0.533. A clip of zero length has no time
            // below its duration, hence the condition further down.
            for (int i = 0; i < frames + 30; ++i) node->update(1.f / 60.f);
            EXPECT_FALSE(node->isAnimationComplete());
            if (anim->duration > 0.f) {
                EXPECT_LT(node->getTrackTime(), anim->duration);
            }
            checkPose(node, name + " looping");
        }
    }
    // The three banners share one atlas.
    EXPECT_EQ(SkeletonDataCache::getInstance()->getAtlasCount(), 3u);
}
