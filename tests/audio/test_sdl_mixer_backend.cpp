// The desktop's SDL_mixer backend behind the engine (tests run with SDL_AUDIODRIVER=dummy).
#include "audio_fixture.h"

#include "audio/sdl_mixer_audio_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kit;

namespace {

// Puts the real backend behind the engine and keeps a raw pointer for queries made on it directly,
// such as isOpen and effectDuration. The engine owns the backend, so the pointer is good only
// until the engine is given another or TearDown ends it.
class SdlMixerTest : public AudioTest {
protected:
    SdlMixerAudioBackend* useSdl() {
        auto sdl = std::make_unique<SdlMixerAudioBackend>();
        SdlMixerAudioBackend* raw = sdl.get();
        engine->useBackend(std::move(sdl));
        return raw;
    }
};

TEST_F(SdlMixerTest, DecodesARealMp3AndPlaysIt) {
    // Capturing starts before the backend is built, so an engine message logged while it opens
    // would fail the check after the preload too.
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
    // This must follow the start closely: the tone lasts about a quarter of a second and then the
    // id reads as ended.
    EXPECT_TRUE(engine->isEffectPlaying(once));
    // Played once, it ends by itself.
    EXPECT_TRUE(eventually([&] { return !engine->isEffectPlaying(once); }));

    const unsigned looping = engine->playEffect("tone.mp3", true);
    ASSERT_NE(looping, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // over twice its length
    EXPECT_TRUE(engine->isEffectPlaying(looping));
    engine->stopEffect(looping);
    EXPECT_FALSE(engine->isEffectPlaying(looping));

    // Ids stay distinct, and an ended id never stops the effect that reused its channel.
    const unsigned first = engine->playEffect("tone.mp3", true);
    engine->stopEffect(first);
    const unsigned second = engine->playEffect("tone.mp3", true);
    EXPECT_NE(first, second);
    engine->stopEffect(first);
    EXPECT_TRUE(engine->isEffectPlaying(second));
    engine->unloadEffect("tone.mp3");
    EXPECT_FALSE(engine->isEffectPlaying(second));
    // The backend is asked by full path, the resource root plus the name the engine was given. A
    // duration of 0 shows that unloading dropped the decoded sound.
    EXPECT_EQ(sdl->effectDuration(kData + "tone.mp3"), 0.0);
}

TEST_F(SdlMixerTest, ManyEffectsAtOnceAllPlay) {
    useSdl();
    std::vector<unsigned> ids;
    // SDL_mixer starts with 8 mixing channels, so 40 effects at once need the backend to provide
    // more. They loop so that the first cannot end before the last is checked.
    for (int i = 0; i < 40; ++i) ids.push_back(engine->playEffect("tone.mp3", true));
    for (unsigned id : ids) {
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(engine->isEffectPlaying(id));
    }
    engine->stopAllEffects();
    for (unsigned id : ids) EXPECT_FALSE(engine->isEffectPlaying(id));
}

TEST_F(SdlMixerTest, MusicPlaysPausesResumesAndStops) {
    useSdl();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->playBackgroundMusic("tone.mp3", true);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->pauseBackgroundMusic();
    // Paused music must read as not playing. SDL_mixer's Mix_PlayingMusic ignores pausing, so it
    // would not give this answer alone.
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->stopBackgroundMusic(false);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->playBackgroundMusic("tone.mp3", false);  // once: it ends by itself
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    EXPECT_TRUE(eventually([&] { return !engine->isBackgroundMusicPlaying(); }));
    engine->playBackgroundMusic("tone.mp3");
    engine->stopBackgroundMusic(true);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->playBackgroundMusic("tone.mp3");  // decoded again after the release
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
}

TEST_F(SdlMixerTest, UndecodableOrMissingFilesLogOnceAndPlayNothing) {
    useSdl();
    ScopedLogCapture capture;
    // Repeating the same failures shows whether they are logged once or each time: broken.mp3 is
    // tried nine times in three rounds, missing.mp3 three times.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine->playEffect("broken.mp3"), 0u);
        engine->preloadEffect("broken.mp3");
        EXPECT_EQ(engine->playEffect("missing.mp3"), 0u);
        engine->playBackgroundMusic("broken.mp3");
        EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    }
    int decode = 0, missing = 0;
    for (const auto& line : capture.lines()) {
        // The decode message carries the full path because the file was found; the other has only
        // the bare name, as no path was resolved.
        if (line.find("cannot decode " + kData + "broken.mp3") != std::string::npos) ++decode;
        if (line.find("not found: missing.mp3") != std::string::npos) ++missing;
    }
    EXPECT_EQ(decode, 2);  // once as an effect, once as music
    EXPECT_EQ(missing, 1);
    // Good files still play beside the bad ones.
    EXPECT_NE(engine->playEffect("tone.mp3"), 0u);
}

TEST_F(SdlMixerTest, WithoutAWorkingDriverItFallsBackToTheDummyOne) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // The text is copied because a later setenv may invalidate what getenv returned. After that,
    // saved is only tested for null, which tells an unset variable from a set one.
    const std::string keep = saved ? saved : "";
    // The variable must change before the backend is built, since the constructor is where the
    // driver is tried and the fallback logged.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    ScopedLogCapture capture;
    auto sdl = std::make_unique<SdlMixerAudioBackend>();
    EXPECT_TRUE(capture.contains("AudioEngine: no sound device"));
    ASSERT_TRUE(sdl->isOpen());
    EXPECT_EQ(sdl->driverName(), "dummy");
    // The pointer is taken before the move, which leaves sdl null.
    SdlMixerAudioBackend* raw = sdl.get();
    engine->useBackend(std::move(sdl));
    EXPECT_NE(engine->playEffect("tone.mp3"), 0u);
    EXPECT_GT(raw->effectDuration(kData + "tone.mp3"), 0.2);
    if (saved) setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
