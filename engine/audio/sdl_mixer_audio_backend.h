#pragma once
// Sound over SDL_mixer. With no usable sound device it falls back to SDL's dummy driver, so the
// game still runs (silently) on a machine without sound. Files that cannot be found or decoded
// are logged once each and then play nothing.

#include "audio/audio_backend.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace kit {

class SdlMixerAudioBackend : public AudioBackend {
public:
    /// Opens the audio device (or the dummy driver).
    SdlMixerAudioBackend();
    /// Stops everything, frees all decoded data and closes the device.
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    /// Whether a device (real or dummy) is open.
    bool isOpen() const { return open_; }
    /// The SDL audio driver in use ("" when closed).
    std::string driverName() const;
    /// Seconds of decoded sound of a loaded effect (0 when not loaded), at the device's rate.
    double effectDuration(const std::string& fullPath) const;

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

private:
    bool openDevice();
    Mix_Chunk* chunkFor(const std::string& file, const std::string& fullPath);
    Mix_Music* musicFor(const std::string& file, const std::string& fullPath);
    // Logs the first failure of a file; later ones stay quiet.
    void failOnce(const std::string& key, const std::string& message);
    int channelOf(unsigned int id) const;

    bool open_ = false;
    bool quitSubsystem_ = false;
    int frequency_ = 0;
    int bytesPerFrame_ = 0;
    int effectsVolume_ = 128;  // SDL_mixer's 0..128
    std::map<std::string, Mix_Chunk*> chunks_;  // by full path
    std::map<std::string, Mix_Music*> music_;   // by full path
    std::string currentMusic_;                  // full path of the music last started
    std::set<std::string> failed_;              // names already reported
    std::vector<unsigned int> channelIds_;      // id last started on each channel
    unsigned int nextId_ = 1;
};

}  // namespace kit
