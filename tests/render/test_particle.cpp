// The particle system's settings, emission and motion, without GL (the counters still count).
#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/log.h"
#include "base/value.h"
#include "core/director.h"
#include "nodes/particle_system.h"
#include "nodes/scene.h"
#include "platform/file_utils.h"
#include "platform/plist.h"
#include "render/renderer.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

namespace kit {
namespace {

class ParticleTest : public ::testing::Test {
protected:
    // The texture of the confetti file is looked up through these settings: with "hd" in the
    // search order its path resolves to the hd directory, which the first test checks.
    void SetUp() override {
        FileUtils::getInstance()->setResourceRoot(SKYHOP_TEST_ASSETS);
        FileUtils::getInstance()->setSearchResolutionsOrder({"hd"});
        Director::getInstance()->setContentScaleFactor(2.f);
    }
    // Runs before the pool member is destroyed, so objects that the pool still holds are alive
    // while the singletons let go of theirs. Scenes and cached textures would otherwise carry over
    // to the next test.
    void TearDown() override {
        Director::getInstance()->purge();
        TextureCache::getInstance()->purge();
    }
    static void step(ParticleSystem* p, float seconds) {
        // Rounds to the nearest whole number of frames, as a product just below an integer would
        // lose a step if truncated. 1/60 s gives one update and 0 s gives none.
        for (int i = 0; i < int(seconds * 60.f + 0.5f); ++i) p->update(1.f / 60.f);
    }
    // A dictionary of plist-style numbers.
    static Dictionary* dict(std::initializer_list<std::pair<const char*, double>> values) {
        Dictionary* d = Dictionary::create();
        for (auto& kv : values) d->setObject(Double::create(kv.second), kv.first);
        return d;
    }
    AutoreleasePool pool;
};

// Checks the file's values as they arrive through the getters. The timing test below relies on
// several of them: 140 particles at most, 50 a second, for 2.5 s.
TEST_F(ParticleTest, ReadsTheConfettiFile) {
    ParticleSystem* p = ParticleSystem::create("pex_result_confetti.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTotalParticles(), 140u);
    EXPECT_FLOAT_EQ(p->getDuration(), 2.5f);
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 50.f);
    EXPECT_FLOAT_EQ(p->getLife(), 4.f);
    EXPECT_FLOAT_EQ(p->getAngle(), 270.f);
    EXPECT_EQ(p->getGravity(), Vec2(0, -60));
    EXPECT_EQ(p->getPosVar(), Vec2(170, 0));
    EXPECT_FLOAT_EQ(p->getStartSize(), 12.f);
    EXPECT_FLOAT_EQ(p->getEndColor().a, 0.8f);
    EXPECT_EQ(p->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    ASSERT_NE(p->getTexture(), nullptr);
    EXPECT_NE(p->getTexture()->getPath().find("hd/pex_result_confetti.png"), std::string::npos);
    EXPECT_TRUE(p->isActive());
}

// Drives update by hand, with no scene, so the elapsed time is known exactly at each check.
TEST_F(ParticleTest, EmitsAtItsRateStopsAfterItsDurationAndDiesOut) {
    ParticleSystem* p = ParticleSystem::create("pex_result_confetti.plist");
    ASSERT_NE(p, nullptr);
    p->setRandomSeed(1);
    step(p, 1.f);
    // 50 a second for one second; the tolerance covers the fraction of a particle carried between
    // steps.
    EXPECT_NEAR(double(p->getParticleCount()), 50.0, 1.0);
    step(p, 1.6f);  // past 2.5 s
    EXPECT_FALSE(p->isActive());
    const unsigned atStop = p->getParticleCount();
    // 2.5 s at 50 a second is 125, below the room for 140, so it is the duration that ends
    // emission and not a full system. None has died by 2.6 s: lives average 4 s and reach 5 s, so
    // the shortest is 3 s.
    EXPECT_NEAR(double(atStop), 125.0, 2.0);
    step(p, 0.5f);
    EXPECT_LE(p->getParticleCount(), atStop) << "no more emission after the duration";
    // The last particle was born before this step began, so 5.1 s outlasts even the longest life.
    step(p, 5.1f);  // the longest life is 5 s
    EXPECT_EQ(p->getParticleCount(), 0u);

    // Reset starts again from nothing.
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 0u);
    step(p, 0.5f);
    EXPECT_NEAR(double(p->getParticleCount()), 25.0, 1.0);
    // Unlike the first reset, this one happens with about 25 particles alive.
    p->resetSystem();
    EXPECT_EQ(p->getParticleCount(), 0u) << "reset clears living particles";
}

// The rate would give 1000 particles in a second, and with a life of 10 s none dies to make room,
// so only the limit of 20 can hold the count.
TEST_F(ParticleTest, NeverExceedsItsRoom) {
    ParticleSystem* p = ParticleSystem::createWithTotalParticles(20);
    p->setEmissionRate(1000);
    p->setLife(10);
    step(p, 1.f);
    EXPECT_EQ(p->getParticleCount(), 20u);
    EXPECT_TRUE(p->isFull());
    // Lowering the limit takes effect at once on living particles, without waiting for an update.
    p->setTotalParticles(5);
    EXPECT_EQ(p->getParticleCount(), 5u);
}

TEST_F(ParticleTest, GravitySpeedAndColourChangeOverLife) {
    // With room for one, index 0 is the same particle throughout. The high rate makes some 16
    // births due in the first step, so the slot is filled immediately.
    ParticleSystem* p = ParticleSystem::createWithTotalParticles(1);
    p->setEmissionRate(1000);
    p->setLife(2);
    p->setSpeed(30);
    p->setAngle(0);  // along +x
    p->setGravity(Vec2(0, -10));
    p->setSourcePosition(Vec2(5, 7));
    p->setStartColor(Color4F(1, 0, 0, 1));
    p->setEndColor(Color4F(0, 0, 1, 0));
    p->setStartSize(10);
    p->setEndSize(20);
    step(p, 1.f / 60.f);  // born during this step (and moved by it)
    ASSERT_EQ(p->getParticleCount(), 1u);
    const Vec2 born = p->getParticlePosition(0);
    step(p, 1.f);
    const Vec2 pos = p->getParticlePosition(0);
    EXPECT_NEAR(pos.x - born.x, 30.f, 0.6f);
    // The birth step already gave a downward speed of 10/60, which adds 0.17 over the second to
    // the 5 points from gravity.
    EXPECT_NEAR(pos.y - born.y, -5.f - 10.f / 60.f, 0.3f);  // semi-implicit Euler drifts a little
    const Color4F c = p->getParticleColor(0);
    // The particle has lived 61/60 s of its 2 s, just over half, so each colour channel is near
    // 0.5 and the size is near 15.
    EXPECT_NEAR(c.r, 0.5f, 0.02f);
    EXPECT_NEAR(c.b, 0.5f, 0.02f);
    EXPECT_NEAR(c.a, 0.5f, 0.02f);
    EXPECT_NEAR(p->getParticleSize(0), 15.f, 0.2f);
    // The birth step moves it too: 30 points a second for 1/60 s puts it at 5.5, not at 5.
    EXPECT_NEAR(born.x, 5.f + 30.f / 60.f, 0.01f) << "emitted at the source position";
}

TEST_F(ParticleTest, StartColourVarianceStaysWithinItsBounds) {
    ParticleSystem* p = ParticleSystem::createWithTotalParticles(200);
    // 100000 a second makes over 1600 births due in one step, so all 200 places fill in the single
    // update below and the colours have hardly moved towards their end values.
    p->setEmissionRate(100000);
    p->setLife(5);
    p->setStartColor(Color4F(1.0f, 0.39f, 0.63f, 1.0f));
    p->setEndColor(p->getStartColor());
    p->setStartColorVar(Color4F(0, 0.1f, 0, 0.1f));
    p->setRandomSeed(3);
    step(p, 1.f / 60.f);
    ASSERT_EQ(p->getParticleCount(), 200u);
    // Start at opposite ends of the range, so the first particle replaces both.
    float gMin = 1, gMax = 0;
    for (unsigned i = 0; i < 200; ++i) {
        const Color4F c = p->getParticleColor(i);
        EXPECT_FLOAT_EQ(c.r, 1.0f);
        EXPECT_NEAR(c.b, 0.63f, 0.01f);
        EXPECT_GE(c.a, 0.9f - 0.02f);  // end differs from start by its own draw
        gMin = std::min(gMin, c.g);
        gMax = std::max(gMax, c.g);
    }
    // Green is 0.39 plus or minus 0.1, so 0.29 to 0.49, with a little slack for the change during
    // the first step.
    EXPECT_GE(gMin, 0.29f - 0.02f);
    EXPECT_LE(gMax, 0.49f + 0.02f);
    // The full spread is 0.2; 200 draws should cover more than half of it, while a variance that
    // was ignored would give almost none.
    EXPECT_GT(gMax - gMin, 0.1f) << "the variance is used";
}

TEST_F(ParticleTest, AdvancesByItsOwnUpdateOnlyOnStageAndRemovesItselfWhenAsked) {
    Director* d = Director::getInstance();
    Scene* s = Scene::create();
    ParticleSystem* p = ParticleSystem::createWithTotalParticles(10);
    p->setEmissionRate(100);
    p->setLife(0.2f);
    p->setDuration(0.1f);
    p->setAutoRemoveOnFinish(true);
    // Zero seconds means zero updates, so the particles counted below come only from the
    // director's loop.
    step(p, 0.f);
    s->addChild(p);
    d->runWithScene(s);
    d->mainLoop();
    d->mainLoop();
    EXPECT_GT(p->getParticleCount(), 0u) << "scheduled by entering the stage";
    // One draw call for all of them, counted without GL.
    EXPECT_EQ(Renderer::getInstance()->getFrameStats().drawCalls, 1u);
    EXPECT_EQ(Renderer::getInstance()->getFrameStats().quads, p->getParticleCount());
    // Removal drops the parent's reference, so the test keeps its own to be able to ask for the
    // parent afterwards.
    p->retain();
    // 40 frames are about 0.67 s, well past the 0.1 s of emission plus the 0.2 s of life.
    for (int i = 0; i < 40; ++i) d->mainLoop();
    EXPECT_EQ(p->getParent(), nullptr) << "removed after its last particle died";
    p->release();
}

TEST_F(ParticleTest, BadSettingsFallBackInsteadOfHurting) {
    ScopedLogCapture logs;
    // Each of these entries is bad in a different way, yet loading must still succeed: the count
    // is clamped, the unknown blend factor leaves the default blend in place, and the other
    // emitter type is only logged.
    Dictionary* d = dict({{"maxParticles", 1e8}, {"emissionRate", 10}, {"particleLifespan", 1},
                          {"blendFuncSource", 12345}, {"blendFuncDestination", 771}, {"emitterType", 1}});
    // A NaN speed would spread into every position computed from it, so the setting has to end up
    // as 0.
    d->setObject(String::create("nan"), "speed");
    d->setObject(String::create("no_such_texture.png"), "textureFileName");
    auto* p = ParticleSystem::createWithTotalParticles(0);
    ASSERT_TRUE(p->initWithDictionary(d));
    EXPECT_EQ(p->getTotalParticles(), ParticleSystem::kMaxParticles);
    EXPECT_FLOAT_EQ(p->getSpeed(), 0.f);
    EXPECT_EQ(p->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED) << "unknown factor ignored";
    EXPECT_EQ(p->getTexture(), nullptr);
    EXPECT_TRUE(logs.contains("clamped"));
    EXPECT_TRUE(logs.contains("only the gravity emitter"));
    EXPECT_TRUE(logs.contains("no_such_texture.png"));
    // Without emissionRate it is maxParticles / life; without a duration it runs for ever.
    auto* q = ParticleSystem::createWithTotalParticles(0);
    // 30 particles over a life of 3 s gives 10 a second, the rate that keeps the system just full.
    ASSERT_TRUE(q->initWithDictionary(dict({{"maxParticles", 30}, {"particleLifespan", 3}})));
    EXPECT_FLOAT_EQ(q->getEmissionRate(), 10.f);
    EXPECT_EQ(q->getDuration(), ParticleSystem::kDurationInfinity);
    // Unlike a bad entry, a missing file yields no system at all.
    EXPECT_EQ(ParticleSystem::create("no_such_file.plist"), nullptr);
}

}  // namespace
}  // namespace kit
