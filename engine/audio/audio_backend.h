#pragma once
// What plays the sounds behind AudioEngine. The engine resolves names and keeps the volumes; a
// backend gets the name as the game gave it and the full path FileUtils found ("" if none).

#include <string>

namespace kit {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// The engine's volumes (0..1) when it takes this backend into use; not a call of the game.
    virtual void setInitialVolumes(float effectsVolume, float musicVolume) {
        setEffectsVolume(effectsVolume);
        setBackgroundMusicVolume(musicVolume);
    }

    /// Decodes an effect ahead of its first play.
    virtual void preloadEffect(const std::string& file, const std::string& fullPath) = 0;
    /// Starts an effect at the effects volume (0..1); returns its id, 0 when nothing plays.
    virtual unsigned int playEffect(const std::string& file, const std::string& fullPath, bool loop) = 0;
    /// Stops one playing effect; an id that already ended is ignored.
    virtual void stopEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    /// Stops the effect wherever it plays and frees its decoded data.
    virtual void unloadEffect(const std::string& file, const std::string& fullPath) = 0;
    /// Volume of every effect, 0..1.
    virtual void setEffectsVolume(float volume) = 0;
    /// Whether the effect with this id is still sounding.
    virtual bool isEffectPlaying(unsigned int id) const = 0;

    virtual void preloadBackgroundMusic(const std::string& file, const std::string& fullPath) = 0;
    /// Replaces any music playing with this one, looping or once.
    virtual void playBackgroundMusic(const std::string& file, const std::string& fullPath, bool loop) = 0;
    /// Stops the music; releaseData also frees its decoder.
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    /// Whether music is sounding now (paused music is not).
    virtual bool isBackgroundMusicPlaying() const = 0;
    /// Music volume, 0..1.
    virtual void setBackgroundMusicVolume(float volume) = 0;
};

}  // namespace kit
