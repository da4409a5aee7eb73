/*
 * Plays sound through SDL_mixer, decoding a file on first use and keeping the result by full path
 * until it is released or the backend is destroyed. A play call gets its data from chunkFor or
 * musicFor, then starts it on a free channel or on the single music stream. Callers hold effect
 * ids, not channels: channelIds_ links the two and must stay as long as the mixer's channel list.
 * When no device opens, open_ stays false, nothing is loaded and play calls have no effect.
 */
#include "audio/sdl_mixer_audio_backend.h"

#include "base/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

namespace kit {

namespace {
constexpr int kStartChannels = 16;
constexpr int kMaxChannels = 64;

// Maps 0..1 to SDL_mixer's 0..128 with rounding, so 0.8 gives 102.4 and then 102. The input is not
// clamped here.
int mixerVolume(float v) { return static_cast<int>(std::lround(v * MIX_MAX_VOLUME)); }
}  // namespace

SdlMixerAudioBackend::SdlMixerAudioBackend() { open_ = openDevice(); }

// The order matters: playback halts before the data it reads is freed, and the data is freed while
// the mixer is still open. The SDL subsystem goes last because the mixer runs on top of it.
SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (auto& kv : chunks_) Mix_FreeChunk(kv.second);
    for (auto& kv : music_) Mix_FreeMusic(kv.second);
    if (open_) {
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (quitSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerAudioBackend::openDevice() {
    auto tryOpen = [this]() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        quitSubsystem_ = true;
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
        // Undoes the init so that a second attempt starts the subsystem afresh and picks its
        // driver again; otherwise the dummy hint would have no effect. It also keeps
        // quitSubsystem_ true only while there is an init to balance.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        quitSubsystem_ = false;
        return false;
    };
    if (!tryOpen()) {
        log("AudioEngine: no sound device (%s); using the dummy audio driver", SDL_GetError());
        // Overrides SDL_AUDIODRIVER too: whatever named the failing driver.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!tryOpen()) {
            log("AudioEngine: cannot open even the dummy audio driver (%s); sound is off", SDL_GetError());
            return false;
        }
    }
    // Missing mp3 support is only logged: the device stays open and other formats can still play.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        log("AudioEngine: mp3 decoding unavailable (%s)", Mix_GetError());
    Uint16 format = 0;
    int channels = 0;
    // Asks for the format actually opened, from which effectDuration works. 16-bit stereo gives 16
    // / 8 * 2 = 4 bytes per frame.
    Mix_QuerySpec(&frequency_, &format, &channels);
    bytesPerFrame_ = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    Mix_AllocateChannels(kStartChannels);
    channelIds_.assign(kStartChannels, 0);
    Mix_Volume(-1, effectsVolume_);
    return true;
}

std::string SdlMixerAudioBackend::driverName() const {
    const char* name = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

void SdlMixerAudioBackend::failOnce(const std::string& key, const std::string& message) {
    // insert() reports true only for a new key, so a repeat logs nothing. The message goes through
    // "%s" because a file name may contain a percent sign.
    if (failed_.insert(key).second) log("%s", message.c_str());
}

// Returns the cached chunk or decodes it now; null means there is nothing to play. The cache keeps
// ownership, so callers must not free the result. A missing file has no path, so its failure is
// keyed by name instead.
Mix_Chunk* SdlMixerAudioBackend::chunkFor(const std::string& file, const std::string& fullPath) {
    if (!open_) return nullptr;
    if (fullPath.empty()) {
        failOnce("effect:" + file, "AudioEngine: sound file not found: " + file);
        return nullptr;
    }
    auto it = chunks_.find(fullPath);
    if (it != chunks_.end()) return it->second;
    const std::string key = "effect:" + fullPath;
    // A file that failed before is not decoded again on each play; unloadEffect clears this mark.
    if (failed_.count(key)) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) {
        failOnce(key, "AudioEngine: cannot decode " + fullPath + ": " + Mix_GetError());
        return nullptr;
    }
    chunks_[fullPath] = chunk;
    return chunk;
}

Mix_Music* SdlMixerAudioBackend::musicFor(const std::string& file, const std::string& fullPath) {
    if (!open_) return nullptr;
    if (fullPath.empty()) {
        failOnce("music:" + file, "AudioEngine: music file not found: " + file);
        return nullptr;
    }
    auto it = music_.find(fullPath);
    if (it != music_.end()) return it->second;
    // Effects and music decode differently, so each keeps its own record of failures.
    const std::string key = "music:" + fullPath;
    if (failed_.count(key)) return nullptr;
    Mix_Music* music = Mix_LoadMUS(fullPath.c_str());
    if (!music) {
        failOnce(key, "AudioEngine: cannot decode " + fullPath + ": " + Mix_GetError());
        return nullptr;
    }
    music_[fullPath] = music;
    return music;
}

double SdlMixerAudioBackend::effectDuration(const std::string& fullPath) const {
    auto it = chunks_.find(fullPath);
    if (it == chunks_.end() || frequency_ <= 0 || bytesPerFrame_ <= 0) return 0.0;
    // Loaded chunks are already converted to the device format, so bytes / bytes per frame / rate
    // gives seconds: 176400 / 4 / 44100 = 1.
    return static_cast<double>(it->second->alen) / bytesPerFrame_ / frequency_;
}

void SdlMixerAudioBackend::preloadEffect(const std::string& file, const std::string& fullPath) {
    chunkFor(file, fullPath);
}

unsigned int SdlMixerAudioBackend::playEffect(const std::string& file, const std::string& fullPath, bool loop) {
    Mix_Chunk* chunk = chunkFor(file, fullPath);
    if (!chunk) return 0;
    // Channel -1 takes the first free one, and a negative result means none was available. The
    // loop count is the number of repeats: 0 plays once, -1 repeats until stopped.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 && static_cast<int>(channelIds_.size()) < kMaxChannels) {
        // All channels busy: grow, so a burst of effects is not cut short.
        const int n = static_cast<int>(channelIds_.size()) * 2;
        Mix_AllocateChannels(n);
        channelIds_.resize(static_cast<size_t>(n), 0);
        // New channels start at full volume, so the current setting has to be applied again.
        Mix_Volume(-1, effectsVolume_);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= static_cast<int>(channelIds_.size())) return 0;
    unsigned int id = nextId_++;
    // 0 means "not started" to callers and "no effect" in channelIds_, so it is skipped when the
    // counter wraps.
    if (id == 0) id = nextId_++;
    channelIds_[static_cast<size_t>(channel)] = id;
    return id;
}

int SdlMixerAudioBackend::channelOf(unsigned int id) const {
    // Without this check, id 0 would match the first channel that has no effect.
    if (id == 0) return -1;
    for (size_t c = 0; c < channelIds_.size(); ++c)
        if (channelIds_[c] == id) return static_cast<int>(c);
    return -1;
}

bool SdlMixerAudioBackend::isEffectPlaying(unsigned int id) const {
    const int channel = channelOf(id);
    // An effect that ends by itself leaves its id in channelIds_, so the mixer must also be asked
    // whether the channel is still running.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlMixerAudioBackend::stopEffect(unsigned int id) {
    // The channel's id changes when it is reused, so an ended effect never stops a newer one.
    const int channel = channelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channelIds_[static_cast<size_t>(channel)] = 0;
}

void SdlMixerAudioBackend::stopAllEffects() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), 0);
}

void SdlMixerAudioBackend::unloadEffect(const std::string& file, const std::string& fullPath) {
    // A file replaced on disk gets another chance after an unload.
    failed_.erase("effect:" + file);
    failed_.erase("effect:" + fullPath);
    auto it = chunks_.find(fullPath);
    if (it == chunks_.end()) return;
    for (size_t c = 0; c < channelIds_.size(); ++c) {
        // The mixer may still be reading this chunk on several channels. Each is halted and loses
        // its id before the memory is freed.
        if (Mix_GetChunk(static_cast<int>(c)) == it->second) {
            Mix_HaltChannel(static_cast<int>(c));
            channelIds_[c] = 0;
        }
    }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

void SdlMixerAudioBackend::setEffectsVolume(float volume) {
    // Kept even while closed, and needed later when playEffect adds channels.
    effectsVolume_ = mixerVolume(volume);
    if (open_) Mix_Volume(-1, effectsVolume_);
}

void SdlMixerAudioBackend::preloadBackgroundMusic(const std::string& file, const std::string& fullPath) {
    musicFor(file, fullPath);
}

void SdlMixerAudioBackend::playBackgroundMusic(const std::string& file, const std::string& fullPath, bool loop) {
    Mix_Music* music = musicFor(file, fullPath);
    // Returning before the halt lets the current music carry on when the new file cannot be
    // loaded.
    if (!music) return;
    Mix_HaltMusic();
    if (Mix_PlayMusic(music, loop ? -1 : 0) != 0) {
        failOnce("play:" + fullPath, "AudioEngine: cannot play " + fullPath + ": " + Mix_GetError());
        return;
    }
    currentMusic_ = fullPath;
}

void SdlMixerAudioBackend::stopBackgroundMusic(bool releaseData) {
    if (!open_) return;
    Mix_HaltMusic();
    // Only the music last started is freed; other preloaded music stays cached. Erasing the entry
    // makes the next play load the file again instead of using a freed pointer.
    if (releaseData && !currentMusic_.empty()) {
        auto it = music_.find(currentMusic_);
        if (it != music_.end()) {
            Mix_FreeMusic(it->second);
            music_.erase(it);
        }
        currentMusic_.clear();
    }
}

void SdlMixerAudioBackend::pauseBackgroundMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlMixerAudioBackend::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
}

bool SdlMixerAudioBackend::isBackgroundMusicPlaying() const {
    // Paused music still counts as playing for Mix_PlayingMusic, so the pause is checked
    // separately.
    return open_ && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void SdlMixerAudioBackend::setBackgroundMusicVolume(float volume) {
    if (open_) Mix_VolumeMusic(mixerVolume(volume));
}

}  // namespace kit
