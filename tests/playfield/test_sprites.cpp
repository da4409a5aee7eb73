// Body sprites: identifiers, factories, the enemy's animation under pause, the player character's
// facing, jump effect and shiver.
#include "field_fixture.h"

#include "Parts/PLXEnemyB2Sprite.h"
#include "actions/action_interval.h"
#include "nodes/scene.h"
#include "skeleton/skeleton_animation.h"

namespace playfield_test {
namespace {

// Runs a fresh scene under the director for each test, so that sprites added to it get their
// actions and skeleton animations advanced by frame() and frames(). A sprite left outside the
// scene would not be stepped this way.
class SpriteTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        stage = kit::Scene::create();
        kit::Director::getInstance()->runWithScene(stage);
    }
    kit::Scene* stage = nullptr;
};

TEST_F(SpriteTest, IdentifiersRestartAfterClearingAndAtEveryPlayField) {
    // The counter is shared by PLXB2Sprite and PLXBlockB2Sprite and outlives a single test, so it
    // is cleared first; otherwise the numbers below would depend on which sprites were made
    // earlier.
    PLXB2Sprite::clearIdentifierCnt();
    PLXB2Sprite* a = PLXB2Sprite::create();
    PLXBlockB2Sprite* b = PLXBlockB2Sprite::create();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getIdentifier(), 1);
    EXPECT_EQ(b->getIdentifier(), 2);
    // Asking for the next number also uses it up: after sprites 1 and 2 this call returns 3.
    EXPECT_EQ(PLXB2Sprite::addIdentifierCnt(), 3);

    // A new play field starts again at 1: its first left wall.
    manager()->activeMode = kGameModeNormal;
    PLXGameMainLayer* layer = PLXGameMainLayer::create();
    // The counter stands at 3 here, so without a restart inside the play field's creation its
    // first wall would be numbered 4 or higher.
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->leftWalls.empty());
    EXPECT_EQ(layer->leftWalls.at(0)->getIdentifier(), 1);
    EXPECT_EQ(layer->rightWalls.at(0)->getIdentifier(), 2);
    EXPECT_EQ(layer->blocks.at(0)->getIdentifier(), 3);
}

TEST_F(SpriteTest, FactoriesFromFramesAndMissingNames) {
    // A missing frame gives no sprite at all, not an empty one, so callers have to check for null.
    EXPECT_EQ(PLXB2Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(PLXBlockB2Sprite::createWithSpriteFrame(nullptr), nullptr);
    PLXBlockB2Sprite* block = PLXBlockB2Sprite::createWithSpriteFrameName("game_block1.png");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getContentSize(), kit::Size(32.f, 32.f));
    EXPECT_EQ(block->body, nullptr);
    EXPECT_EQ(block->moveJoint, nullptr);
    // A new block has neither body nor joint yet, and its kind is the one with value 0 until
    // something sets it.
    EXPECT_EQ(static_cast<int>(block->blockType), 0);
#ifdef NDEBUG
    // With NDEBUG the assertion is compiled out, so the null result and the log line can be
    // checked in this process.
    kit::ScopedLogCapture logs;
    EXPECT_EQ(PLXB2Sprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);
    EXPECT_TRUE(logs.contains("Invalid spriteFrameName: no_such_frame.png"));
    EXPECT_EQ(PLXBlockB2Sprite::createWithSpriteFrameName("no_block.png"), nullptr);
    EXPECT_TRUE(logs.contains("Invalid spriteFrameName: no_block.png"));
#else
    // In a debug build the bad name ends the process, so the call runs in a death test. Its
    // message is matched against the child's stderr, which is why logging is sent there inside the
    // block.
    EXPECT_DEATH(
        {
            kit::setLogToStderr(true);
            PLXB2Sprite::createWithSpriteFrameName("no_such_frame.png");
        },
        "Invalid spriteFrameName: no_such_frame.png");
#endif
}

TEST_F(SpriteTest, PausingAnEnemyHoldsItsActionsAndItsFlyAnimation) {
    PLXEnemyB2Sprite* enemy = PLXEnemyB2Sprite::create();
    ASSERT_NE(enemy, nullptr);
    stage->addChild(enemy);
    kit::SkeletonAnimation* spine = enemy->getSpine();
    ASSERT_NE(spine, nullptr);
    EXPECT_EQ(spine->getTag(), 1);
    EXPECT_FLOAT_EQ(spine->getScale(), 0.5f);
    EXPECT_EQ(spine->getCurrentAnimationName(0), "fly");
    // 100 points in 10 s is 10 points per second, about 1 point in six frames. The 42 frames of
    // this test end long before the action does, so a standstill can only come from the pause.
    enemy->runAction(kit::MoveBy::create(10.f, kit::Vec2(100.f, 0.f)));

    frames(6);
    // The two values are independent: track time belongs to the skeleton, position to the action
    // on the enemy itself. Both have to stand still during the pause.
    const float t0 = spine->getTrackTime(0);
    const float x0 = enemy->getPositionX();
    EXPECT_GT(t0, 0.f);
    EXPECT_GT(x0, 0.f);

    enemy->pauseSprites();
    frames(30);
    EXPECT_FLOAT_EQ(spine->getTrackTime(0), t0);
    EXPECT_FLOAT_EQ(enemy->getPositionX(), x0);

    enemy->resumeSprites();
    frames(6);
    // Both go on from where they were held. A fly animation restarted at 0 would only be back near
    // t0 after six frames.
    EXPECT_GT(spine->getTrackTime(0), t0);
    EXPECT_GT(enemy->getPositionX(), x0);
}

TEST_F(SpriteTest, DirectionChangesOnlyWhenEnabledAndShowsAtTheNextAnimation) {
    PLXHumanSprite* human = PLXHumanSprite::create();
    ASSERT_NE(human, nullptr);
    stage->addChild(human);
    kit::SkeletonAnimation* spine = human->getSpine();
    ASSERT_NE(spine, nullptr);
    EXPECT_EQ(human->getDirection(), kHumanDirectionRight);
    EXPECT_EQ(human->getDirectionValue(), 1);
    EXPECT_EQ(human->getPattern(), kHumanPatternStand);
    EXPECT_EQ(spine->getCurrentAnimationName(0), "stand");
    // The skeleton is drawn at half size, and the sign of its x scale carries the facing, so
    // mirrored means -0.5.
    EXPECT_FLOAT_EQ(spine->getScaleX(), 0.5f);

    human->setDirectionEnable(false);
    // While direction changes are disabled the call has no effect on the stored facing.
    human->updateDirection(kHumanDirectionLeft);
    EXPECT_EQ(human->getDirection(), kHumanDirectionRight);

    human->setDirectionEnable(true);
    human->updateDirection(kHumanDirectionLeft);
    EXPECT_EQ(human->getDirection(), kHumanDirectionLeft);
    EXPECT_EQ(human->getDirectionValue(), -1);
    EXPECT_FLOAT_EQ(spine->getScaleX(), 0.5f) << "the mirror waits for the next animation";
    // Starting an animation applies the stored facing: 0.5 times the direction value -1 gives
    // -0.5.
    human->jump();
    EXPECT_FLOAT_EQ(spine->getScaleX(), -0.5f);
    EXPECT_EQ(spine->getCurrentAnimationName(0), "jump");
    human->drop();
    EXPECT_EQ(human->getPattern(), kHumanPatternDrop);
    EXPECT_EQ(spine->getCurrentAnimationName(0), "drop");
}

TEST_F(SpriteTest, JumpEffectGrowsForItsTimeAndRestartsOnASecondJump) {
    for (float scale : {1.f, 2.f}) {
        PLXHumanSprite* human = PLXHumanSprite::create();
        ASSERT_NE(human, nullptr);
        stage->addChild(human);
        // The time scale is set before the jump because it shortens the effect: 0.14 s at scale 1,
        // 0.07 s at scale 2.
        human->setTimeScale(scale);
        kit::Sprite* eff = human->jumpEffect;
        ASSERT_NE(eff, nullptr);
        EXPECT_FALSE(eff->isVisible());
        EXPECT_EQ(eff->getPosition(), kit::Vec2(0.f, -20.f));

        human->jump();
        EXPECT_TRUE(eff->isVisible());
        EXPECT_FLOAT_EQ(eff->getScale(), 0.4f);
        frame();  // 1/60 s of 0.14 / scale
        EXPECT_GT(eff->getScale(), 0.4f);
        human->jump();  // restarts from 0.4
        EXPECT_FLOAT_EQ(eff->getScale(), 0.4f);

        // 0.14 s (0.07 s in hard mode) = 8.4 (4.2) frames: visible through frame 8 (4), gone after.
        const int framesVisible = scale == 1.f ? 8 : 4;
        // Counted from the second jump. Had that jump not restarted the effect, the earlier frame
        // would count too: 9 frames exceed 8.4, and 5 exceed 4.2, so the effect would already be
        // hidden.
        frames(framesVisible);
        EXPECT_TRUE(eff->isVisible()) << "time scale " << scale;
        frames(2);
        EXPECT_FALSE(eff->isVisible()) << "time scale " << scale;
        // The effect ends at twice its starting scale and keeps that value while hidden; the next
        // jump sets it back to 0.4.
        EXPECT_FLOAT_EQ(eff->getScale(), 0.8f);
        human->removeFromParent();
    }
}

TEST_F(SpriteTest, ShiverStartsAfterASecondGrowsAndEndsWithTheHold) {
    for (float scale : {1.f, 2.f}) {
        PLXHumanSprite* human = PLXHumanSprite::create();
        ASSERT_NE(human, nullptr);
        stage->addChild(human);
        human->setTimeScale(scale);
        kit::SkeletonAnimation* spine = human->getSpine();
        ASSERT_NE(spine, nullptr);

        human->hold();
        EXPECT_EQ(human->getPattern(), kHumanPatternHold);
        EXPECT_EQ(spine->getCurrentAnimationName(0), "hold");
        // Nothing during the first 1.0 / scale s.
        const int delayFrames = static_cast<int>(60.f / scale);
        // One frame short of the delay: 59 of 60 frames at scale 1, 29 of 30 at scale 2.
        frames(delayFrames - 1);
        EXPECT_FLOAT_EQ(human->holdShake, 0.f);
        EXPECT_EQ(spine->getPosition(), kit::Vec2(0.f, 0.f));
        // One frame past the delay, enough for exactly one step. The first step goes to the left
        // with amplitude 0.05.
        frames(2);
        EXPECT_FLOAT_EQ(human->holdShake, 0.05f);
        EXPECT_FLOAT_EQ(spine->getPositionX(), -0.05f);
        // Then a step every 0.1 / scale s, alternating sides with a growing amplitude.
        frames(static_cast<int>(6.f / scale));
        // 6 frames at scale 1, or 3 at scale 2, bring the second step: the amplitude grows by 0.05
        // and the side changes, from -0.05 to 0.10.
        EXPECT_FLOAT_EQ(human->holdShake, 0.10f);
        EXPECT_FLOAT_EQ(spine->getPositionX(), 0.10f);

        // hold() again restarts the shiver from 0.
        human->hold();
        EXPECT_FLOAT_EQ(human->holdShake, 0.f);
        EXPECT_EQ(spine->getPosition(), kit::Vec2(0.f, 0.f));
        // The full delay runs again after the restart, so only the first step has happened by now.
        frames(delayFrames + 1);
        EXPECT_FLOAT_EQ(human->holdShake, 0.05f);

        // Standing ends it: back at the origin and no more steps.
        human->stand();
        EXPECT_EQ(spine->getPosition(), kit::Vec2(0.f, 0.f));
        EXPECT_EQ(spine->getCurrentAnimationName(0), "stand");
        frames(120);
        // Two seconds would hold 20 steps at scale 1. The amplitude keeps its last value, since
        // stand() resets only the skeleton's position; hold() is what sets it back to 0.
        EXPECT_FLOAT_EQ(human->holdShake, 0.05f);
        EXPECT_EQ(spine->getPosition(), kit::Vec2(0.f, 0.f));
        human->removeFromParent();
    }
}

}  // namespace
}  // namespace playfield_test
