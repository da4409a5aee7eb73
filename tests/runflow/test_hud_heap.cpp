// In play the display refreshes its labels every 0.03 s and a count-up starts and ends every few
// frames as the height grows. Once the first count-ups have warmed the engine's lists up, none of
// that may touch the heap: not the display, the labels, their shrink-back, the scheduler, the
// action manager nor the frame's autorelease pool. This program counts every operator new.
#include "runflow_scene_fixture.h"

#include "Parts/ScoreLabelSprite.h"
#include "Parts/ScoreNumberSprite.h"
#include "Scenes/PLXGameInfoLayer.h"

#include "heap_counter.h"


namespace runflow_test {
namespace {

class HudHeapTest : public SceneTest {
protected:
    /// Frames in which the height grows by step every `every` frames (the field itself is not
    /// started, so only the run-flow layers work); returns the allocations of the last `counted`.
    long climb(double& height, double step, int every, int warmup, int counted) {
        long allocations = 0;
        for (int i = 0; i < warmup + counted; ++i) {
            if (i % every == 0) {
                height += step;
                field()->score = height;
                field()->playTime += 0.5f;
            }
            // The stand-in records every replay of host callbacks: its list is the test's, not the game's.
            os()->clearCalls();
            if (i == warmup) {
                heap_counter::start();
            }
            frame();
        }
        allocations = heap_counter::stop();
        return allocations;
    }
};

TEST_F(HudHeapTest, SteadyRefreshesAndCountUpsDoNotAllocate) {
    for (GameMode mode : {kGameModeNormal, kGameModeTime100m}) {
        SCOPED_TRACE(mode == kGameModeNormal ? "normal" : "time attack");
        startScene(mode);
        seconds(2.f);  // the start banner has played
        double height = 0.0;
        // Count-ups that end before the next step, and steps that redirect a running count-up.
        EXPECT_EQ(climb(height, 3.0, 30, 300, 600), 0);
        EXPECT_EQ(climb(height, 0.7, 4, 120, 600), 0);
        ScoreLabelSprite* label = scene->getInfoLayer()->getMainLabel();
        EXPECT_GT(label->getShowValue(), 0.0);
        // The shrink-back is one action reused by every count-up: after the last one every digit
        // stands at its layout scale again.
        seconds(1.f);
        ASSERT_FALSE(label->getParts().empty());
        for (ScoreNumberSprite* part : label->getParts()) {
            EXPECT_FALSE(part->getIsUpdate());
            EXPECT_FLOAT_EQ(part->getScale(), part->getBaseScale());
        }
    }
}

}  // namespace
}  // namespace runflow_test
