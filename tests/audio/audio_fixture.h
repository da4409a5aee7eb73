#pragma once
// What the audio tests share: the engine afresh over the test data folder, the log kept quiet.
#include "audio/audio_engine.h"
#include "audio/recording_audio_backend.h"

#include "base/log.h"
#include "platform/file_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace kit {

inline const std::string kData = std::string(SKYHOP_TEST_SOURCE_DIR) + "/data/";

class AudioTest : public ::testing::Test {
protected:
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
    RecordingAudioBackend* useRecording() {
        auto rec = std::make_unique<RecordingAudioBackend>();
        RecordingAudioBackend* raw = rec.get();
        engine->useBackend(std::move(rec));
        return raw;
    }
    // Polls until cond holds or the time runs out; the mixer runs on its own thread.
    template <typename Cond>
    static bool eventually(Cond cond, double seconds = 5.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return cond();
    }

    AudioEngine* engine = nullptr;
};

}  // namespace kit
