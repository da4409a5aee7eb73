#pragma once
// Sound effects and music by id, played through the audio engine when the player's sound
// setting (the common record's isSound) is on.

#include "Managers/PLXSoundEntity.h"
#include "base/vector.h"

/// File extension of the sound files.
extern const char* const SOUND_EXT_MP3;
/// The other platform's extension (unused by the tables).
extern const char* const SOUND_EXT_CAF;

class PLXSoundBaseManager {
public:
    virtual ~PLXSoundBaseManager() = default;

    /// Passes the effects volume (0..1) to the audio engine.
    virtual void setEffVolume(float volume);
    /// Passes the music volume (0..1) to the audio engine.
    virtual void setBgmVolume(float volume);

    /// Plays the first effect row with id once; nothing when sound is off or the id has no row.
    void playEff(int id);
    /// Plays the first music row with id, looping; nothing when sound is off or there is no row.
    void playBgm(int id);
    /// Stops playing music (keeping its data) and forgets both pauses.
    void stopBgm();
    /// Pauses playing music (play scene: pause panel, video).
    void pauseBgm();
    /// Resumes music paused by pauseBgm only.
    void resumeBgm();
    /// Pauses playing music when the application goes to the background.
    void pauseAudioForHome();
    /// Resumes music paused by pauseAudioForHome only.
    void resumeAudioForHome();
    /// Whether the audio engine plays music.
    bool isPlayBgm();
    /// Preloads every effect and music file.
    void preloadSound();
    /// Unloads every effect file (music stays loaded).
    void unloadSounds();
    /// The first effect row with id, or null.
    PLXSoundEntity* getSoundEntity(int id);
    /// The first music row with id, or null.
    PLXSoundEntity* getSoundBgmEntity(int id);

protected:
    PLXSoundBaseManager() = default;
    /// Appends an effect row for name + SOUND_EXT_MP3.
    void addEffect(int id, const char* name);

    /// Music was paused by pauseBgm.
    bool bgmPaused = false;
    /// Music was paused by pauseAudioForHome.
    bool bgmPausedForHome = false;
    /// The effect table.
    kit::Vector<PLXSoundEntity*> effects;
    /// The music table.
    kit::Vector<PLXSoundEntity*> bgms;
};
