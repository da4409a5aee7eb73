#pragma once
// Sound through the host: every call goes to a static method of the Java class kit.KitSound,
// which a phone's host implements with its own player. Methods are looked up per call by name and
// signature; a missing class or method does nothing (0 / false) and is logged once. Paths go as
// the game names them, relative to the assets root. Calls come on the game thread.

#include "audio/audio_backend.h"

#include <set>
#include <string>

namespace kit {

class KitSoundAudioBackend : public AudioBackend {
public:
    /// The Java class, "a/b/C".
    static constexpr const char* kClassName = "kit/KitSound";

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

    /// Logs a missing class or method the first time it is met (const queries report too).
    void reportMissing(const std::string& what) const;

private:
    mutable std::set<std::string> reported_;
};

}  // namespace kit
