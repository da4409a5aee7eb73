/*
 * Checks what AudioEngine passes to its backend and what it answers itself, using recording and
 * silent backends so that no real sound is needed. The fixture ends the engine around each test,
 * so volumes and the choice of backend start afresh. A test drives the engine, then reads the
 * recorder through the raw pointer from useRecording, which is usable only until the engine gets
 * another backend or ends.
 */
#include "audio_fixture.h"

#include "audio/silent_audio_backend.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;

namespace {

TEST_F(AudioTest, RecordingBackendSeesEveryCallWithItsArguments) {
    RecordingAudioBackend* rec = useRecording();
    engine->setEffectsVolume(0.8f);
    engine->preloadEffect("cmm_select.mp3");
    const unsigned a = engine->playEffect("game_jump.mp3");
    const unsigned b = engine->playEffect("game_drop.mp3", true);
    engine->stopEffect(a);
    engine->unloadEffect("game_drop.mp3");
    engine->stopAllEffects();
    engine->preloadBackgroundMusic("bgm.mp3");
    // Music loops when the flag is left out, while an effect plays once: the expected texts show
    // true here and false for game_jump.mp3.
    engine->playBackgroundMusic("bgm.mp3");
    engine->pauseBackgroundMusic();
    engine->resumeBackgroundMusic();
    engine->stopBackgroundMusic(true);
    engine->playBackgroundMusic("once.mp3", false);
    engine->setBackgroundMusicVolume(0.25f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    const std::vector<std::string> expected = {
        "setEffectsVolume(0.8)",
        "preloadEffect(cmm_select.mp3)",
        "playEffect(game_jump.mp3, false)",
        "playEffect(game_drop.mp3, true)",
        "stopEffect(" + std::to_string(a) + ")",
        "unloadEffect(game_drop.mp3)",
        "stopAllEffects()",
        "preloadBackgroundMusic(bgm.mp3)",
        "playBackgroundMusic(bgm.mp3, true)",
        "pauseBackgroundMusic()",
        "resumeBackgroundMusic()",
        "stopBackgroundMusic(true)",
        "playBackgroundMusic(once.mp3, false)",
        "setBackgroundMusicVolume(0.25)",
    };
    // The whole record is compared in order, so a call added above needs its text at the same
    // position in the list.
    EXPECT_EQ(rec->callTexts(), expected);
    // A record of the wrong length ends the test here, because the next check indexes the third
    // call.
    ASSERT_EQ(rec->calls().size(), expected.size());
    EXPECT_EQ(rec->calls()[2], (AudioCall{"playEffect", "game_jump.mp3", {"false"}}));
    EXPECT_EQ(rec->currentMusic(), "once.mp3");
    EXPECT_FLOAT_EQ(rec->musicVolume(), 0.25f);
}

TEST_F(AudioTest, RecordingBackendAnswersQueriesLikeAPlayer) {
    RecordingAudioBackend* rec = useRecording();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->pauseBackgroundMusic();  // nothing to pause
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->playBackgroundMusic("bgm.mp3");
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->pauseBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->stopBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());

    const unsigned loop = engine->playEffect("a.mp3", true);
    const unsigned other = engine->playEffect("b.mp3");
    EXPECT_TRUE(engine->isEffectPlaying(loop));
    // Unloading a file also ends its playing effects, even a looping one, but leaves those of
    // other files alone.
    engine->unloadEffect("a.mp3");
    EXPECT_FALSE(engine->isEffectPlaying(loop));
    EXPECT_TRUE(engine->isEffectPlaying(other));
    engine->stopAllEffects();
    EXPECT_FALSE(engine->isEffectPlaying(other));
    // 0 is the id a play call returns when nothing sounds, so it must not count as a playing
    // effect.
    EXPECT_FALSE(engine->isEffectPlaying(0));

    rec->clearCalls();
    EXPECT_TRUE(rec->calls().empty());
}

TEST_F(AudioTest, VolumesAreClampedAndCarriedToANewBackend) {
    engine->useBackend(std::make_unique<SilentAudioBackend>());
    // Each pair is the value set and the value read back: 1.5 is cut to 1, -1 is raised to 0. NaN
    // needs its own case because it compares false with both bounds; it must become 0.
    const std::vector<std::pair<float, float>> cases = {
        {0.8f, 0.8f}, {-1.f, 0.f}, {1.5f, 1.f}, {0.f, 0.f}, {1.f, 1.f}, {NAN, 0.f}};
    for (const auto& c : cases) {
        engine->setEffectsVolume(c.first);
        EXPECT_EQ(engine->getEffectsVolume(), c.second) << c.first;
        engine->setBackgroundMusicVolume(c.first);
        EXPECT_EQ(engine->getBackgroundMusicVolume(), c.second) << c.first;
    }
    engine->setEffectsVolume(0.8f);
    engine->setBackgroundMusicVolume(0.3f);
    RecordingAudioBackend* rec = useRecording();
    EXPECT_FLOAT_EQ(rec->effectsVolume(), 0.8f);
    EXPECT_FLOAT_EQ(rec->musicVolume(), 0.3f);
    EXPECT_TRUE(rec->calls().empty());  // handing over volumes is not a call of the game
    // A null backend means silence, not a crash.
    engine->useBackend(nullptr);
    EXPECT_EQ(engine->playEffect("tone.mp3"), 0u);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, UntilAHostChoosesABackendNothingSounds) {
    engine->setEffectsVolume(0.5f);
    engine->playBackgroundMusic("tone.mp3");
    EXPECT_EQ(engine->playEffect("tone.mp3"), 0u);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    EXPECT_NE(dynamic_cast<SilentAudioBackend*>(engine->getBackend()), nullptr);
    // Sound before the host chose does not count as its choice: a later host still chooses.
    EXPECT_FALSE(engine->hasChosenBackend());
    // Installing a backend is what turns hasChosenBackend true. nativeInit reads that flag to
    // decide whether to install the phone's player.
    RecordingAudioBackend* rec = useRecording();
    EXPECT_TRUE(engine->hasChosenBackend());
    // The 0.5 was set while no backend had been chosen, and it still reaches the one installed
    // later.
    EXPECT_FLOAT_EQ(rec->effectsVolume(), 0.5f);
}

}  // namespace
