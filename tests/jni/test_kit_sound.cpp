// The kit.KitSound audio backend against a fake JNI environment: every engine call reaches its
// static method with its name, signature and arguments (paths as the game names them); a missing
// class or method does nothing, answers 0 / false and is logged once; a method that throws is
// cleared and answers nothing; nothing stays pending and no reference is left behind.

#include "fake_jni.h"

#include "audio/audio_engine.h"
#include "audio/kit_sound_audio_backend.h"
#include "base/log.h"
#include "platform/file_utils.h"
#include "android/jni_helper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives kit::AudioEngine with a KitSoundAudioBackend installed and compares the Java calls
// recorded by the fake with a table of expected ones. The same table tells the fake which methods
// to declare. The engine is a singleton, so the fixture ends it before and after each test to keep
// volumes and backends from leaking across. Order matters in a test: installing the backend sends
// the engine's volumes to Java at once, so the methods must be declared, or the VM removed, before
// that step.
const char* const kClass = "kit/KitSound";
const char* const kS = "(Ljava/lang/String;)V";

// One engine call and the Java call it must make.
struct SoundRow {
    // Names the row in failure messages.
    const char* what;
    std::function<void(kit::AudioEngine&)> call;
    const char* method;
    const char* signature;
    // The fake's text form of each argument: booleans as true or false, floats with six decimals,
    // so 0.8f is "0.800000".
    std::vector<std::string> args;
};

// Seventeen rows cover fourteen Java methods, as playEffect, playMusic and stopMusic appear twice
// to show both values of their flag. Rows that leave the flag out pin the engine's defaults:
// effects play once, music loops, and stopping music does not free it.
std::vector<SoundRow> everyCall() {
    return {
        {"preload effect", [](kit::AudioEngine& a) { a.preloadEffect("cmm_select.mp3"); }, "preloadEffect", kS,
         {"cmm_select.mp3"}},
        {"play once", [](kit::AudioEngine& a) { a.playEffect("game_jump.mp3"); }, "playEffect",
         "(Ljava/lang/String;Z)I", {"game_jump.mp3", "false"}},
        {"play looping", [](kit::AudioEngine& a) { a.playEffect("game_drop.mp3", true); }, "playEffect",
         "(Ljava/lang/String;Z)I", {"game_drop.mp3", "true"}},
        {"stop effect", [](kit::AudioEngine& a) { a.stopEffect(7); }, "stopEffect", "(I)V", {"7"}},
        {"stop all", [](kit::AudioEngine& a) { a.stopAllEffects(); }, "stopAllEffects", "()V", {}},
        {"unload effect", [](kit::AudioEngine& a) { a.unloadEffect("game_rank.mp3"); }, "unloadEffect", kS,
         {"game_rank.mp3"}},
        {"effect playing", [](kit::AudioEngine& a) { a.isEffectPlaying(3); }, "isEffectPlaying", "(I)Z", {"3"}},
        {"effects volume", [](kit::AudioEngine& a) { a.setEffectsVolume(0.8f); }, "setEffectsVolume", "(F)V",
         {"0.800000"}},
        {"preload music", [](kit::AudioEngine& a) { a.preloadBackgroundMusic("bgm.mp3"); }, "preloadMusic", kS,
         {"bgm.mp3"}},
        {"play music", [](kit::AudioEngine& a) { a.playBackgroundMusic("bgm.mp3"); }, "playMusic",
         "(Ljava/lang/String;Z)V", {"bgm.mp3", "true"}},
        {"play music once", [](kit::AudioEngine& a) { a.playBackgroundMusic("bgm.mp3", false); }, "playMusic",
         "(Ljava/lang/String;Z)V", {"bgm.mp3", "false"}},
        {"stop music", [](kit::AudioEngine& a) { a.stopBackgroundMusic(); }, "stopMusic", "(Z)V", {"false"}},
        {"stop and free music", [](kit::AudioEngine& a) { a.stopBackgroundMusic(true); }, "stopMusic", "(Z)V",
         {"true"}},
        {"pause music", [](kit::AudioEngine& a) { a.pauseBackgroundMusic(); }, "pauseMusic", "()V", {}},
        {"resume music", [](kit::AudioEngine& a) { a.resumeBackgroundMusic(); }, "resumeMusic", "()V", {}},
        {"music playing", [](kit::AudioEngine& a) { a.isBackgroundMusicPlaying(); }, "isMusicPlaying", "()Z", {}},
        {"music volume", [](kit::AudioEngine& a) { a.setBackgroundMusicVolume(0.25f); }, "setMusicVolume", "(F)V",
         {"0.250000"}},
    };
}

class KitSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::setLogToStderr(false);
        kit::JniHelper::setJavaVM(fake.vm());
        kit::FileUtils::getInstance()->resetToDefaults();
        // The real assets are reachable, so a file name can be resolved to a path on disk; the
        // test about paths relies on that.
        kit::FileUtils::getInstance()->setResourceRoot(SKYHOP_TEST_ASSETS);
        kit::FileUtils::getInstance()->setSearchResolutionsOrder({"hd"});
        // Drops an engine left by an earlier test, whose changed volumes would otherwise show up
        // in the handover. The pointer fetched next is valid until TearDown ends the engine.
        kit::AudioEngine::end();
        audio = kit::AudioEngine::getInstance();
    }
    void TearDown() override {
        // Ends the engine while the VM is still set and the fake alive, in case shutting down the
        // backend calls Java.
        kit::AudioEngine::end();
        kit::FileUtils::getInstance()->resetToDefaults();
        kit::JniHelper::setJavaVM(nullptr);
        kit::setLogToStderr(true);
    }
    void declareAll() {
        // A method with two rows is declared twice, with the same default answer of 0 or false.
        for (const SoundRow& row : everyCall()) fake.addMethod(kClass, row.method, row.signature);
    }
    // Left to each test, because the state of the fake at this moment decides what the volume
    // handover meets.
    void useKitSound() { audio->useBackend(std::make_unique<kit::KitSoundAudioBackend>()); }
    // What -Xcheck:jni would have complained about, and references left behind.
    void expectClean(const std::string& what) {
        EXPECT_TRUE(fake.violations().empty()) << what << ": a JNI call with an exception pending: "
                                               << (fake.violations().empty() ? "" : fake.violations()[0]);
        EXPECT_FALSE(fake.exceptionPending()) << what;
        EXPECT_EQ(0, fake.liveLocalRefs()) << what << ": local references left";
    }
    // Counts lines and not occurrences, so a line holding the text twice adds one.
    int logged(const std::string& text) const {
        int n = 0;
        for (const std::string& line : log.lines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    FakeJni fake;
    kit::AudioEngine* audio = nullptr;
    kit::ScopedLogCapture log;
};

TEST_F(KitSoundTest, EveryCallReachesItsStaticMethodWithItsSignatureAndArguments) {
    declareAll();
    useKitSound();
    // Taking the backend into use hands it the engine's volumes.
    std::vector<std::string> handover;
    for (const auto& c : fake.invocations()) handover.push_back(c.toString());
    // A fresh engine starts with both volumes at full, and effects are handed over before music.
    EXPECT_EQ((std::vector<std::string>{"setEffectsVolume(1.000000)", "setMusicVolume(1.000000)"}), handover);
    expectClean("handover");
    for (const SoundRow& row : everyCall()) {
        // Also removes the two handover calls before the first row.
        fake.clearInvocations();
        row.call(*audio);
        const auto calls = fake.invocations();
        // Guards the reads of calls[0] and rejects an engine call that reaches Java more than
        // once.
        ASSERT_EQ(1u, calls.size()) << row.what;
        EXPECT_EQ(kClass, calls[0].className) << row.what;
        EXPECT_EQ(row.method, calls[0].name) << row.what;
        EXPECT_EQ(row.signature, calls[0].signature) << row.what;
        EXPECT_EQ(row.args, calls[0].args) << row.what;
        expectClean(row.what);
    }
    // The message is built only when the check fails, and then there is a first line to show.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

TEST_F(KitSoundTest, AnswersComeFromTheHostAndIdsKeepTheirBits) {
    declareAll();
    useKitSound();
    fake.method(kClass, "playEffect", "(Ljava/lang/String;Z)I").intResult = 12;
    EXPECT_EQ(12u, audio->playEffect("game_jump.mp3"));
    fake.method(kClass, "isEffectPlaying", "(I)Z").boolResult = true;
    EXPECT_TRUE(audio->isEffectPlaying(12));
    // The same id now gets the opposite answer, so the engine must ask the host each time.
    fake.method(kClass, "isEffectPlaying", "(I)Z").boolResult = false;
    EXPECT_FALSE(audio->isEffectPlaying(12));
    fake.method(kClass, "isMusicPlaying", "()Z").boolResult = true;
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // 0 is "nothing plays" and never asked about.
    fake.method(kClass, "playEffect", "(Ljava/lang/String;Z)I").intResult = 0;
    // 0 from the host passes through as the engine's id for an effect that did not start.
    EXPECT_EQ(0u, audio->playEffect("game_jump.mp3"));
    fake.clearInvocations();
    EXPECT_FALSE(audio->isEffectPlaying(0));
    EXPECT_TRUE(fake.invocations().empty());
    // A host's negative id comes back to it as it was.
    fake.method(kClass, "playEffect", "(Ljava/lang/String;Z)I").intResult = -5;
    // The engine's ids are unsigned and Java's are signed: with a 32-bit unsigned, -5 becomes
    // 4294967291, which is not 0, and converts back to -5 in stopEffect.
    const unsigned id = audio->playEffect("game_drop.mp3", true);
    EXPECT_NE(0u, id);
    fake.clearInvocations();
    audio->stopEffect(id);
    ASSERT_EQ(1u, fake.invocations().size());
    EXPECT_EQ("stopEffect(-5)", fake.invocations()[0].toString());
    expectClean("answers");
}

TEST_F(KitSoundTest, PathsGoAsTheGameNamesThemNotAsFoundOnDisk) {
    declareAll();
    useKitSound();
    // Proves that the name resolves to a file on disk; otherwise the comparisons below could not
    // tell a name passed as given from one that was looked up and not found.
    ASSERT_FALSE(kit::FileUtils::getInstance()->fullPathForFilename("cmm_select.mp3").empty())
        << "the game's assets hold its sounds";
    fake.clearInvocations();
    audio->preloadEffect("cmm_select.mp3");
    audio->playEffect("cmm_select.mp3");
    audio->playEffect("no_such_effect.mp3");  // the host's player decides about what it lacks
    const auto calls = fake.invocations();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ("cmm_select.mp3", calls[0].args[0]);
    EXPECT_EQ("cmm_select.mp3", calls[1].args[0]);
    EXPECT_EQ("no_such_effect.mp3", calls[2].args[0]);
    expectClean("paths");
}

TEST_F(KitSoundTest, WithoutTheClassOrItsMethodsNothingPlaysAndEachIsLoggedOnce) {
    // The class can be added to the fake but not taken away, so the pass without it runs first.
    for (bool classExists : {false, true}) {
        SCOPED_TRACE(classExists ? "the class without methods" : "no class");
        if (classExists) fake.addClass(kClass);
        log.clear();
        // The second pass expects a line for each missing method, which a failed class lookup
        // remembered from the first pass would prevent, so each pass starts with a new backend.
        useKitSound();
        // Repeating the table shows that later calls stay silent: three rounds make 51 calls from
        // the rows alone, yet the line counts below do not grow.
        for (int round = 0; round < 3; ++round) {
            for (const SoundRow& row : everyCall()) {
                row.call(*audio);
                expectClean(row.what);
            }
            EXPECT_EQ(0u, audio->playEffect("game_jump.mp3"));
            EXPECT_FALSE(audio->isEffectPlaying(4));
            EXPECT_FALSE(audio->isBackgroundMusicPlaying());
        }
        EXPECT_TRUE(fake.invocations().empty());
        if (!classExists) {
            EXPECT_EQ(1, logged("AudioEngine: class kit/KitSound not found")) << log.lines().size() << " lines";
            // With the class missing, no further line appears for its individual methods.
            EXPECT_EQ(1u, log.lines().size());
        } else {
            // One line per missing method, whatever the number of calls.
            for (const SoundRow& row : everyCall()) {
                // The signature is part of the message. The two rows of playEffect look for the
                // same line and both find it once.
                EXPECT_EQ(1, logged(std::string("static method kit/KitSound.") + row.method + row.signature + " not found"))
                    << row.what;
            }
            EXPECT_EQ(14u, log.lines().size());  // the fourteen methods of the table
        }
    }
}

TEST_F(KitSoundTest, AMethodThatThrowsIsClearedAnswersNothingAndTheNextCallWorks) {
    declareAll();
    useKitSound();
    // 9 would be a usable id, so getting 0 shows that the result of a throwing call is ignored.
    fake.method(kClass, "playEffect", "(Ljava/lang/String;Z)I") = FakeJni::Method{9, false, true};
    fake.method(kClass, "isMusicPlaying", "()Z") = FakeJni::Method{0, true, true};
    fake.method(kClass, "preloadEffect", kS).throws = true;
    EXPECT_EQ(0u, audio->playEffect("game_jump.mp3"));
    expectClean("playEffect");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    expectClean("isMusicPlaying");
    audio->preloadEffect("cmm_select.mp3");
    expectClean("preloadEffect");
    EXPECT_TRUE(log.contains("preloadEffect: Java exception cleared: java/lang/IllegalStateException: preloadEffect failed"));
    // Only the fake's entry changes, while the backend stays the same: an exception must not make
    // it treat the method as missing from then on.
    fake.method(kClass, "playEffect", "(Ljava/lang/String;Z)I") = FakeJni::Method{9, false, false};
    EXPECT_EQ(9u, audio->playEffect("game_jump.mp3"));
    expectClean("after");
}

TEST_F(KitSoundTest, WithoutAVirtualMachineNothingIsCalledOrLogged) {
    // Removed before the backend is installed, so the volume handover also runs without a VM.
    kit::JniHelper::setJavaVM(nullptr);
    useKitSound();
    for (const SoundRow& row : everyCall()) row.call(*audio);
    EXPECT_EQ(0u, audio->playEffect("game_jump.mp3"));
    EXPECT_TRUE(fake.invocations().empty());
    // Unlike a missing class, an absent VM is not logged, even once.
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
