/*
 * Drives the audio engine through three backends: one that records calls as text, one that is
 * silent, and the SDL mixer, which decodes real files from the test data folder. The fixture ends
 * any earlier engine before each test, and the test then installs a backend and checks what the
 * engine answers. Where a test needs the backend itself, it keeps a raw pointer while the engine
 * takes ownership, so that pointer must not outlive the backend's stay in the engine. The mixer
 * plays in real time, which is why some checks poll or sleep.
 */
#include "audio/audio_engine.h"
#include "audio/recording_audio_backend.h"
#include "audio/sdl_mixer_audio_backend.h"
#include "audio/silent_audio_backend.h"

#include "base/log.h"
#include "platform/file_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace kit;

namespace {

// Ends in a slash because file names are appended directly. The engine gets bare names and finds
// them under this root, while effectDuration is asked with the full path.
const std::string kData = std::string(SKYHOP_TEST_SOURCE_DIR) + "/data/";

class AudioTest : public ::testing::Test {
protected:
    // end() comes before getInstance() so that volumes, effects or a backend from an earlier test
    // do not carry over. Logging to stderr is off because several tests provoke errors on purpose.
    void SetUp() override {
        setLogToStderr(false);
        FileUtils::getInstance()->resetToDefaults();
        FileUtils::getInstance()->setResourceRoot(kData);
        AudioEngine::end();
        engine = AudioEngine::getInstance();
    }
    void TearDown() override {
        AudioEngine::end();
        FileUtils::getInstance()->resetToDefaults();
        setLogToStderr(true);
    }
    // The raw pointer is taken before the move, since the unique_ptr is null afterwards. It is for
    // inspection and must not be deleted.
    RecordingAudioBackend* useRecording() {
        auto rec = std::make_unique<RecordingAudioBackend>();
        RecordingAudioBackend* raw = rec.get();
        engine->useBackend(std::move(rec));
        return raw;
    }
    SdlMixerAudioBackend* useSdl() {
        auto sdl = std::make_unique<SdlMixerAudioBackend>();
        SdlMixerAudioBackend* raw = sdl.get();
        engine->useBackend(std::move(sdl));
        return raw;
    }
    // Polls until cond holds or the time runs out; the mixer runs on its own thread.
    template <typename Cond>
    static bool eventually(Cond cond, double seconds = 5.0) {
        // A steady clock keeps the limit right even if the system time is changed during the wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // One last look after the deadline: the condition may have come true during the final
        // sleep, or the thread may have been held up past the limit.
        return cond();
    }

    // Set in SetUp and not owned. It is stale after TearDown, which does no harm because gtest
    // builds a new fixture object for each test.
    AudioEngine* engine = nullptr;
};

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
    engine->playBackgroundMusic("bgm.mp3");
    engine->pauseBackgroundMusic();
    engine->resumeBackgroundMusic();
    engine->stopBackgroundMusic(true);
    engine->playBackgroundMusic("once.mp3", false);
    engine->setBackgroundMusicVolume(0.25f);
    // 0 is the answer for an effect that did not start, so a started one must have another id.
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    // The order is part of the check. Arguments left out above appear with their defaults: an
    // effect does not loop (false), music does (true).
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
    EXPECT_EQ(rec->callTexts(), expected);
    // An assertion, because calls()[2] below would read out of bounds if too few calls had been
    // recorded.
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
    // Unloading a file ends the effects started from it, here even a looping one, and leaves those
    // of other files running.
    engine->unloadEffect("a.mp3");
    EXPECT_FALSE(engine->isEffectPlaying(loop));
    EXPECT_TRUE(engine->isEffectPlaying(other));
    engine->stopAllEffects();
    EXPECT_FALSE(engine->isEffectPlaying(other));
    EXPECT_FALSE(engine->isEffectPlaying(0));

    rec->clearCalls();
    EXPECT_TRUE(rec->calls().empty());
}

TEST_F(AudioTest, VolumesAreClampedAndCarriedToANewBackend) {
    engine->useBackend(std::make_unique<SilentAudioBackend>());
    // Each pair is the value set and the value expected back. NaN needs its own case because every
    // ordered comparison with it is false, so a clamp built on comparisons can let it through;
    // here it must become 0.
    const std::vector<std::pair<float, float>> cases = {
        {0.8f, 0.8f}, {-1.f, 0.f}, {1.5f, 1.f}, {0.f, 0.f}, {1.f, 1.f}, {NAN, 0.f}};
    for (const auto& c : cases) {
        engine->setEffectsVolume(c.first);
        EXPECT_EQ(engine->getEffectsVolume(), c.second) << c.first;
        engine->setBackgroundMusicVolume(c.first);
        EXPECT_EQ(engine->getBackgroundMusicVolume(), c.second) << c.first;
    }
    // Set while the silent backend is in place, so the recording backend can know these values
    // only from the handover.
    engine->setEffectsVolume(0.8f);
    engine->setBackgroundMusicVolume(0.3f);
    RecordingAudioBackend* rec = useRecording();
    EXPECT_FLOAT_EQ(rec->effectsVolume(), 0.8f);
    EXPECT_FLOAT_EQ(rec->musicVolume(), 0.3f);
    EXPECT_TRUE(rec->calls().empty());  // handing over volumes is not a call of the game
    // A null backend means silence, not a crash.
    engine->useBackend(nullptr);
    // tone.mp3 exists in the data folder, so the 0 comes from the absent backend and not from a
    // missing file.
    EXPECT_EQ(engine->playEffect("tone.mp3"), 0u);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, SdlMixerDecodesARealMp3AndPlaysIt) {
    // Capturing starts before the backend is made, so messages from opening the device would be
    // caught by the check below as well.
    ScopedLogCapture capture;
    SdlMixerAudioBackend* sdl = useSdl();
    ASSERT_TRUE(sdl->isOpen());
    EXPECT_EQ(sdl->driverName(), "dummy");  // tests run with SDL_AUDIODRIVER=dummy

    engine->preloadEffect("tone.mp3");
    EXPECT_FALSE(capture.contains("AudioEngine:")) << "unexpected log";
    // The file holds 0.25 s of a tone (mp3 adds a little padding).
    const double seconds = sdl->effectDuration(kData + "tone.mp3");
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 0.4);

    const unsigned once = engine->playEffect("tone.mp3");
    ASSERT_NE(once, 0u);
    // This has to run within the quarter second that the tone lasts; a long stall before it would
    // make the check fail.
    EXPECT_TRUE(engine->isEffectPlaying(once));
    // Played once, it ends by itself.
    EXPECT_TRUE(eventually([&] { return !engine->isEffectPlaying(once); }));

    const unsigned looping = engine->playEffect("tone.mp3", true);
    ASSERT_NE(looping, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // over twice its length
    // An effect played once would be over by now, as its length was found to be under 0.4 s, so
    // only looping explains that it still plays.
    EXPECT_TRUE(engine->isEffectPlaying(looping));
    engine->stopEffect(looping);
    EXPECT_FALSE(engine->isEffectPlaying(looping));

    // Ids stay distinct, and an ended id never stops the effect that reused its channel.
    const unsigned first = engine->playEffect("tone.mp3", true);
    engine->stopEffect(first);
    const unsigned second = engine->playEffect("tone.mp3", true);
    EXPECT_NE(first, second);
    // The id is stale here: its effect was stopped before the second one started. Stopping it
    // again must do nothing.
    engine->stopEffect(first);
    EXPECT_TRUE(engine->isEffectPlaying(second));
    engine->unloadEffect("tone.mp3");
    EXPECT_FALSE(engine->isEffectPlaying(second));
    // The same query gave over 0.2 s after the preload; 0 shows that the decoded effect is gone.
    EXPECT_EQ(sdl->effectDuration(kData + "tone.mp3"), 0.0);
}

TEST_F(AudioTest, SdlMixerManyEffectsAtOnceAllPlay) {
    useSdl();
    std::vector<unsigned> ids;
    // SDL_mixer starts with 8 channels, so 40 effects fit only if the backend provides more. They
    // loop so that the first cannot run out before the last is checked.
    for (int i = 0; i < 40; ++i) ids.push_back(engine->playEffect("tone.mp3", true));
    for (unsigned id : ids) {
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(engine->isEffectPlaying(id));
    }
    engine->stopAllEffects();
    for (unsigned id : ids) EXPECT_FALSE(engine->isEffectPlaying(id));
}

TEST_F(AudioTest, SdlMixerMusicPlaysPausesResumesAndStops) {
    useSdl();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->playBackgroundMusic("tone.mp3", true);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    // Paused music counts as not playing, so this query alone cannot tell a pause from a stop.
    engine->pauseBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->stopBackgroundMusic(false);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->playBackgroundMusic("tone.mp3", false);  // once: it ends by itself
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    EXPECT_TRUE(eventually([&] { return !engine->isBackgroundMusicPlaying(); }));
    // Music loops by default, so the silence checked after the stop cannot come from the tone
    // having ended by itself.
    engine->playBackgroundMusic("tone.mp3");
    engine->stopBackgroundMusic(true);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->playBackgroundMusic("tone.mp3");  // decoded again after the release
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, UndecodableOrMissingFilesLogOnceAndPlayNothing) {
    useSdl();
    ScopedLogCapture capture;
    // Three rounds try broken.mp3 six times as an effect and three times as music, and missing.mp3
    // three times. The counts below therefore show that repeated failures stay quiet.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine->playEffect("broken.mp3"), 0u);
        engine->preloadEffect("broken.mp3");
        EXPECT_EQ(engine->playEffect("missing.mp3"), 0u);
        engine->playBackgroundMusic("broken.mp3");
        EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    }
    int decode = 0, missing = 0;
    for (const auto& line : capture.lines()) {
        // An undecodable file is reported with its full path because it was found; a missing one
        // is reported by the bare name that was asked for.
        if (line.find("cannot decode " + kData + "broken.mp3") != std::string::npos) ++decode;
        if (line.find("not found: missing.mp3") != std::string::npos) ++missing;
    }
    EXPECT_EQ(decode, 2);  // once as an effect, once as music
    EXPECT_EQ(missing, 1);
    // Good files still play beside the bad ones.
    EXPECT_NE(engine->playEffect("tone.mp3"), 0u);
}

TEST_F(AudioTest, WithoutAWorkingDriverItFallsBackToTheDummyOne) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied because the setenv below may invalidate the text that getenv points to. After that,
    // saved serves only to tell an unset variable from an empty one.
    const std::string keep = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    ScopedLogCapture capture;
    // Built directly instead of through useSdl() because the driver is chosen during construction:
    // the variable must be set before, and the fallback message is checked before the engine takes
    // over.
    auto sdl = std::make_unique<SdlMixerAudioBackend>();
    EXPECT_TRUE(capture.contains("AudioEngine: no sound device"));
    ASSERT_TRUE(sdl->isOpen());
    EXPECT_EQ(sdl->driverName(), "dummy");
    SdlMixerAudioBackend* raw = sdl.get();
    engine->useBackend(std::move(sdl));
    EXPECT_NE(engine->playEffect("tone.mp3"), 0u);
    EXPECT_GT(raw->effectDuration(kData + "tone.mp3"), 0.2);
    // The environment belongs to the whole process, so later tests that open a mixer would
    // otherwise start with the bad driver name.
    if (saved) setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
