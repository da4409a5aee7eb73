#pragma once
// The engine's sound through the browser's Web Audio API (web_library.js): effects and music are
// read from the page's file system and decoded by the browser; until the player's first gesture
// the browser keeps the audio context suspended, so effects asked for before it do not sound
// (id 0) and the music starts with the gesture.

#include "audio/audio_backend.h"

namespace skyhop {

class WebAudioBackend : public kit::AudioBackend {
public:
    void preloadEffect(const std::string& file, const std::string& fullPath) override;
    unsigned int playEffect(const std::string& file, const std::string& fullPath, bool loop) override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& file, const std::string& fullPath) override;
    void setEffectsVolume(float volume) override;
    bool isEffectPlaying(unsigned int id) const override;

    void preloadBackgroundMusic(const std::string& file, const std::string& fullPath) override;
    void playBackgroundMusic(const std::string& file, const std::string& fullPath, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
};

}  // namespace skyhop
