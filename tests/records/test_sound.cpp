// The sound tables, the isSound gate and the two independent music pause pairs.

#include "Data/PLXCommonInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSoundManager.h"
#include "audio/audio_engine.h"
#include "audio/recording_audio_backend.h"
#include "param_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A manager of its own per test (the game's one lives for the process).
class FreshSoundManager : public PLXSoundManager {};

// Gives each test a new sound manager whose effects on the audio engine are recorded as text. The
// engine, the game manager and its isSound flag are shared by the whole process, so SetUp and
// TearDown both put them in a known state.
class SoundTest : public ::testing::Test {
protected:
    // The backend goes in before the manager is built, because the constructor already calls the
    // engine to set the effects volume. That call is recorded too, and the final clearCalls drops
    // it so that tests start from an empty list.
    void SetUp() override {
        auto backend = std::make_unique<kit::RecordingAudioBackend>();
        // Taken before the move, which leaves the unique_ptr empty.
        audio = backend.get();
        kit::AudioEngine::getInstance()->useBackend(std::move(backend));
        PLXMainManager::getGameManager()->commonEt->isSound = true;
        sound = std::make_unique<FreshSoundManager>();
        audio->clearCalls();
    }
    // The manager goes first, while the recording backend is still installed. isSound is set back
    // because the game manager outlives the test, and a test that turned it off would silence the
    // next one.
    void TearDown() override {
        sound.reset();
        PLXMainManager::getGameManager()->commonEt->isSound = true;
        kit::AudioEngine::getInstance()->useBackend(nullptr);
    }
    // Calls recorded since the last clearCalls, oldest first; comparing the whole list also
    // catches extra calls.
    std::vector<std::string> calls() const { return audio->callTexts(); }

    // Borrowed: ownership went to the engine in SetUp, so this must not be used once TearDown has
    // replaced the backend.
    kit::RecordingAudioBackend* audio = nullptr;
    std::unique_ptr<FreshSoundManager> sound;
};

// Builds a second manager because the call made by the fixture's own one has already been cleared.
TEST_F(SoundTest, ConstructionSetsTheEffectsVolume) {
    audio->clearCalls();
    FreshSoundManager another;
    EXPECT_FLOAT_EQ(kit::AudioEngine::getInstance()->getEffectsVolume(), 0.8f);
    EXPECT_EQ(audio->callTexts(), std::vector<std::string>{"setEffectsVolume(0.8)"});
}

TEST_F(SoundTest, MainManagerHandsOutTheSharedOne) {
    EXPECT_EQ(PLXMainManager::getSoundManager(), PLXSoundManager::sharedInstance());
}

// One id and the file it must play.
struct EffectCase {
    int id;
    const char* file;  // "" when the id has no row
};

// SoundTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EffectTableTest : public SoundTest, public ::testing::WithParamInterface<EffectCase> {};

// An id without a row must be harmless: no call to the engine and a null entity. For a row, the
// one-element list proves that a single call was made.
TEST_P(EffectTableTest, PlaysTheRowOnce) {
    const EffectCase& c = GetParam();
    sound->playEff(c.id);
    if (std::string(c.file).empty()) {
        EXPECT_TRUE(calls().empty());
        EXPECT_EQ(sound->getSoundEntity(c.id), nullptr);
    } else {
        EXPECT_EQ(calls(), std::vector<std::string>{std::string("playEffect(") + c.file + ", false)"});
        // ASSERT, since the next two lines dereference the entity.
        ASSERT_NE(sound->getSoundEntity(c.id), nullptr);
        EXPECT_EQ(sound->getSoundEntity(c.id)->getFileName(), c.file);
        EXPECT_EQ(sound->getSoundEntity(c.id)->getId(), c.id);
    }
}

// Ids 0 to 8 have rows; 9 and -1 lie just outside either end of the table.
INSTANTIATE_TEST_SUITE_P(
    Ids, EffectTableTest,
    ::testing::Values(EffectCase{0, "cmm_select.mp3"}, EffectCase{1, "cmm_cancel.mp3"},
                      EffectCase{2, "cmm_beep.mp3"}, EffectCase{3, "game_start.mp3"},
                      EffectCase{4, "game_stop.mp3"}, EffectCase{5, "game_handclap.mp3"},
                      EffectCase{6, "game_jump.mp3"}, EffectCase{7, "game_drop.mp3"},
                      EffectCase{8, "game_rank.mp3"}, EffectCase{9, ""}, EffectCase{-1, ""}),
    [](const ::testing::TestParamInfo<EffectCase>& info) {
        // The raw text can hold a minus sign or a dot, as in id-1_none or id0_cmm_select.mp3,
        // which GoogleTest does not accept in names, so it goes through testName.
        return test_support::testName("id" + std::to_string(info.param.id) + "_" + (*info.param.file ? info.param.file : "none"));
    });

TEST_F(SoundTest, NothingPlaysWithSoundOff) {
    PLXMainManager::getGameManager()->commonEt->isSound = false;
    for (int id = 0; id <= 8; ++id) sound->playEff(id);
    sound->playBgm(0);
    EXPECT_TRUE(calls().empty());
    // Read at every call: turning it back on plays again.
    PLXMainManager::getGameManager()->commonEt->isSound = true;
    sound->playEff(0);
    EXPECT_EQ(calls(), std::vector<std::string>{"playEffect(cmm_select.mp3, false)"});
}

// SetUp leaves isSound on, so the silence here comes from the missing music rows and not from the
// gate.
TEST_F(SoundTest, TheGameHasNoMusic) {
    for (int id = -1; id <= 9; ++id) {
        sound->playBgm(id);
        EXPECT_EQ(sound->getSoundBgmEntity(id), nullptr);
    }
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(sound->isPlayBgm());
}

// Both passes run in id order, and unloading does not reverse it. The list is compared in order,
// so moving a row in the table breaks this test.
TEST_F(SoundTest, PreloadAndUnloadTheEffectTable) {
    sound->preloadSound();
    sound->unloadSounds();
    const char* names[] = {"cmm_select", "cmm_cancel", "cmm_beep", "game_start", "game_stop",
                           "game_handclap", "game_jump", "game_drop", "game_rank"};
    std::vector<std::string> expected;
    for (const char* n : names) expected.push_back(std::string("preloadEffect(") + n + ".mp3)");
    for (const char* n : names) expected.push_back(std::string("unloadEffect(") + n + ".mp3)");
    EXPECT_EQ(calls(), expected);
}

// The two values differ from each other, so swapped setters would show, and 0.25 differs from the
// 0.8 set at construction.
TEST_F(SoundTest, VolumesGoToTheAudioEngine) {
    sound->setEffVolume(0.25f);
    sound->setBgmVolume(0.5f);
    EXPECT_FLOAT_EQ(kit::AudioEngine::getInstance()->getEffectsVolume(), 0.25f);
    EXPECT_FLOAT_EQ(kit::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.5f);
}

// Music other than the game's (the tables are empty) started through the engine, so the pause
// pairs have something to act on.
class MusicTest : public SoundTest {
protected:
    // The base SetUp must come first: it installs the recording backend that receives this music.
    // The start call is then cleared, so tests see only what the manager does.
    void SetUp() override {
        SoundTest::SetUp();
        kit::AudioEngine::getInstance()->playBackgroundMusic("bgm.mp3", true);
        audio->clearCalls();
    }
};

// Each pair resumes only what it paused itself. First pauseBgm stops the music, so the home pair
// finds nothing playing and must not resume it later; then the roles are swapped, and resumeBgm
// must leave the home pause alone.
TEST_F(MusicTest, PausePairsAreIndependent) {
    sound->pauseBgm();
    EXPECT_EQ(calls(), std::vector<std::string>{"pauseBackgroundMusic()"});
    audio->clearCalls();
    // Paused music is not playing: the home pair has nothing to pause and nothing to resume.
    sound->pauseAudioForHome();
    sound->resumeAudioForHome();
    EXPECT_TRUE(calls().empty());
    sound->resumeBgm();
    EXPECT_EQ(calls(), std::vector<std::string>{"resumeBackgroundMusic()"});
    audio->clearCalls();
    sound->resumeBgm();  // once only
    EXPECT_TRUE(calls().empty());

    sound->pauseAudioForHome();
    sound->resumeBgm();  // the other pair's resume does nothing
    EXPECT_FALSE(sound->isPlayBgm());
    sound->resumeAudioForHome();
    EXPECT_TRUE(sound->isPlayBgm());
    // Just one pause and one resume, both from the home pair; a resume sent by resumeBgm would
    // appear as a third entry.
    EXPECT_EQ(calls(), (std::vector<std::string>{"pauseBackgroundMusic()", "resumeBackgroundMusic()"}));
}

TEST_F(MusicTest, ResumeWithoutAPauseDoesNothing) {
    sound->resumeBgm();
    sound->resumeAudioForHome();
    EXPECT_TRUE(calls().empty());
}

// Leaves a resume pending in one pair, stops, then does the same with the other pair. Without the
// clearing in stopBgm, a later resume would reach the engine for music that was stopped.
TEST_F(MusicTest, StopClearsPendingResumesOfBothPairs) {
    sound->pauseBgm();
    sound->stopBgm();  // paused music is not playing: nothing to stop, but the flags go
    // The music has to be playing again, because pauseAudioForHome does nothing while it is paused
    // and would leave no pending resume to clear.
    kit::AudioEngine::getInstance()->playBackgroundMusic("bgm.mp3", true);
    sound->pauseAudioForHome();
    sound->stopBgm();
    audio->clearCalls();
    sound->resumeBgm();
    sound->resumeAudioForHome();
    EXPECT_TRUE(calls().empty());
}

// The false in the recorded call is what keeps the data; the music still counts as not playing
// afterwards.
TEST_F(MusicTest, StopKeepsTheMusicData) {
    sound->stopBgm();
    EXPECT_EQ(calls(), std::vector<std::string>{"stopBackgroundMusic(false)"});
    EXPECT_FALSE(sound->isPlayBgm());
}

}  // namespace
