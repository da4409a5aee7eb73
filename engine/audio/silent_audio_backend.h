/*
 * Accepts the backend calls and discards them, keeping no state, so the answers never depend on
 * earlier calls: no effect gets an id and nothing is ever reported as playing.
 */
#pragma once
// A backend that plays nothing: headless runs and machines where sound is not wanted.

#include "audio/audio_backend.h"

namespace kit {

class SilentAudioBackend : public AudioBackend {
public:
    void preloadEffect(const std::string&, const std::string&) override {}
    // 0 is also what SdlMixerAudioBackend returns when an effect could not start, so callers need
    // no special case for silence.
    unsigned int playEffect(const std::string&, const std::string&, bool) override { return 0; }
    void stopEffect(unsigned int) override {}
    void stopAllEffects() override {}
    void unloadEffect(const std::string&, const std::string&) override {}
    void setEffectsVolume(float) override {}
    bool isEffectPlaying(unsigned int) const override { return false; }
    void preloadBackgroundMusic(const std::string&, const std::string&) override {}
    void playBackgroundMusic(const std::string&, const std::string&, bool) override {}
    void stopBackgroundMusic(bool) override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    bool isBackgroundMusicPlaying() const override { return false; }
    void setBackgroundMusicVolume(float) override {}
};

}  // namespace kit
