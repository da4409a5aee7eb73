#pragma once
// A backend for tests: records every call with its file and arguments, and keeps just enough
// state (effect ids, music playing or paused) for callers that query it.

#include "audio/audio_backend.h"

#include <set>
#include <string>
#include <vector>

namespace kit {

/// One call that reached the backend.
struct AudioCall {
    std::string name;               ///< the AudioEngine operation, e.g. "playEffect"
    std::string file;               ///< the file as the game named it; "" for calls without one
    std::vector<std::string> args;  ///< the other arguments as text ("true", "0.8", "3")
    /// "name(file, arg, ...)", e.g. "playEffect(game_jump.mp3, false)"; no file: "stopEffect(3)".
    std::string toString() const;
    bool operator==(const AudioCall& o) const { return name == o.name && file == o.file && args == o.args; }
};

class RecordingAudioBackend : public AudioBackend {
public:
    /// Every call so far, in order.
    const std::vector<AudioCall>& calls() const { return calls_; }
    /// The calls as toString() texts.
    std::vector<std::string> callTexts() const;
    /// Forgets the recorded calls (state such as playing music is kept).
    void clearCalls() { calls_.clear(); }
    /// The file of the music started last ("" when none).
    const std::string& currentMusic() const { return music_; }

    /// Volumes handed over by the engine: kept, not recorded as calls.
    void setInitialVolumes(float effectsVolume, float musicVolume) override;
    float effectsVolume() const { return effectsVolume_; }
    float musicVolume() const { return musicVolume_; }

    void preloadEffect(const std::string& file, const std::string& fullPath) override;
    unsigned int playEffect(const std::string& file, const std::string& fullPath, bool loop) override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& file, const std::string& fullPath) override;
    void setEffectsVolume(float volume) override;
    bool isEffectPlaying(unsigned int id) const override { return playing_.count(id) != 0; }
    void preloadBackgroundMusic(const std::string& file, const std::string& fullPath) override;
    void playBackgroundMusic(const std::string& file, const std::string& fullPath, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicOn_ && !musicPaused_; }
    void setBackgroundMusicVolume(float volume) override;

private:
    void record(const char* name, const std::string& file, std::vector<std::string> args = {});

    std::vector<AudioCall> calls_;
    unsigned int nextId_ = 1;
    std::set<unsigned int> playing_;
    std::vector<std::pair<unsigned int, std::string>> idFiles_;
    std::string music_;
    bool musicOn_ = false;
    bool musicPaused_ = false;
    float effectsVolume_ = 1.f;
    float musicVolume_ = 1.f;
};

}  // namespace kit
