#pragma once
// Sound effects and background music for the game. Names are resolved through FileUtils; the
// work is done by the backend the host hands it (SDL_mixer on the desktop, kit.KitSound on a
// phone, recording in tests); until a host chooses one, nothing sounds.

#include "audio/audio_backend.h"

#include <memory>
#include <set>
#include <string>

namespace kit {

class AudioEngine {
public:
    /// The shared engine. It is silent until the host chooses a backend through useBackend.
    static AudioEngine* getInstance();
    /// Destroys the shared engine and closes its device (the next getInstance starts afresh).
    static void end();

    /// Decodes an effect now so its first play does not wait.
    void preloadEffect(const std::string& file);
    /// Plays an effect once or looping; returns its id (0 when nothing plays).
    unsigned int playEffect(const std::string& file, bool loop = false);
    /// Stops one effect by the id playEffect returned.
    void stopEffect(unsigned int id);
    void stopAllEffects();
    /// Stops the effect and frees its decoded data.
    void unloadEffect(const std::string& file);
    /// Whether the effect with this id is still sounding.
    bool isEffectPlaying(unsigned int id) const;
    /// Volume of all effects, clamped to 0..1 (default 1).
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    void preloadBackgroundMusic(const std::string& file);
    /// Starts music, replacing what plays; looping by default.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    /// Stops the music; releaseData also frees it (a later play decodes it again).
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    /// Whether music is sounding now (paused or stopped music is not).
    bool isBackgroundMusicPlaying() const;
    /// Volume of the music, clamped to 0..1 (default 1).
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    /// Replaces the backend (null: silent). The current volumes are handed to the new one.
    void useBackend(std::unique_ptr<AudioBackend> backend);
    /// The backend in use.
    AudioBackend* getBackend();
    /// Whether a host chose the backend (useBackend); the silent one the engine falls back to is not.
    bool hasChosenBackend() const { return chosen_; }

    /// Size limits of the sound files handed to a player: far above the game's few-KB clips and
    /// any music it could ship, low enough that a decoder never gets a file that would take
    /// gigabytes once decoded (a player decodes an effect whole).
    static constexpr size_t kMaxEffectBytes = 1u << 20;
    static constexpr size_t kMaxMusicBytes = 16u << 20;

private:
    AudioEngine() = default;
    AudioBackend* backend();
    static std::string fullPathOf(const std::string& file);
    /// The full path of a sound file into path when it may go to the player (a regular file
    /// within maxBytes, checked once per path; "" when nothing has the name, which the player
    /// reports as not found); false when something else stands there, with one log line per file
    /// that says why ("a FIFO, not a regular file", "... bytes, more than the ... allowed").
    bool soundPath(const std::string& file, size_t maxBytes, std::string& path);

    std::unique_ptr<AudioBackend> backend_;
    bool chosen_ = false;
    float effectsVolume_ = 1.f;
    float musicVolume_ = 1.f;
    std::string effectPath_;  // the last effect's full path, its storage reused
    std::set<std::string> soundFiles_;    // full paths found sound
    std::set<std::string> refusedSounds_; // names whose refusal was logged
};

}  // namespace kit
