/*
 * Passes the engine's sound calls on to C functions that the page's script implements, with paths
 * as C strings and flags as 0 or 1. The class adds no fields of its own: an effect is known by the
 * id that play returned, which later stop and is-playing calls hand back, while the music calls
 * carry no id.
 */
#include "web_audio_backend.h"

// The page's side (web_library.js).
extern "C" {
void skyhop_audio_preload(const char* path);
unsigned skyhop_audio_play(const char* path, int loop);
void skyhop_audio_stop(unsigned id);
void skyhop_audio_stop_all();
void skyhop_audio_unload(const char* path);
void skyhop_audio_effects_volume(float volume);
int skyhop_audio_is_playing(unsigned id);
void skyhop_music_play(const char* path, int loop);
void skyhop_music_stop();
void skyhop_music_pause();
void skyhop_music_resume();
int skyhop_music_is_playing();
void skyhop_music_volume(float volume);
}

namespace skyhop {

// A name the engine could not find has no file to decode: nothing to do for it.
void WebAudioBackend::preloadEffect(const std::string&, const std::string& fullPath) {
    if (!fullPath.empty()) skyhop_audio_preload(fullPath.c_str());
}

// An empty path gives id 0 without a call to the page, and isEffectPlaying(0) then answers false,
// also without one.
unsigned int WebAudioBackend::playEffect(const std::string&, const std::string& fullPath, bool loop) {
    return fullPath.empty() ? 0 : skyhop_audio_play(fullPath.c_str(), loop ? 1 : 0);
}

void WebAudioBackend::stopEffect(unsigned int id) { skyhop_audio_stop(id); }
void WebAudioBackend::stopAllEffects() { skyhop_audio_stop_all(); }

void WebAudioBackend::unloadEffect(const std::string&, const std::string& fullPath) {
    if (!fullPath.empty()) skyhop_audio_unload(fullPath.c_str());
}

void WebAudioBackend::setEffectsVolume(float volume) { skyhop_audio_effects_volume(volume); }
bool WebAudioBackend::isEffectPlaying(unsigned int id) const { return id != 0 && skyhop_audio_is_playing(id) != 0; }

// Music is preloaded through the same page function as effects.
void WebAudioBackend::preloadBackgroundMusic(const std::string&, const std::string& fullPath) {
    if (!fullPath.empty()) skyhop_audio_preload(fullPath.c_str());
}

void WebAudioBackend::playBackgroundMusic(const std::string&, const std::string& fullPath, bool loop) {
    // With no file to play, the previous track is stopped, not left running in place of the one
    // asked for.
    if (fullPath.empty()) {
        skyhop_music_stop();
        return;
    }
    skyhop_music_play(fullPath.c_str(), loop ? 1 : 0);
}

// The release flag is ignored: the page gets the same stop call either way.
void WebAudioBackend::stopBackgroundMusic(bool) { skyhop_music_stop(); }
void WebAudioBackend::pauseBackgroundMusic() { skyhop_music_pause(); }
void WebAudioBackend::resumeBackgroundMusic() { skyhop_music_resume(); }
bool WebAudioBackend::isBackgroundMusicPlaying() const { return skyhop_music_is_playing() != 0; }
void WebAudioBackend::setBackgroundMusicVolume(float volume) { skyhop_music_volume(volume); }

}  // namespace skyhop
