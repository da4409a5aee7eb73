/*
 * Stands between the game and the player: it checks sound files, clamps volumes and forwards the
 * calls to the current backend. Preload and play calls first go through soundPath, which can stop
 * a file before the backend hears of it. The volumes are kept here, so a backend that arrives
 * later through useBackend, or the silent one made on demand by backend(), starts with the current
 * values. Nothing locks, so calls have to come from one thread at a time.
 */
#include "audio/audio_engine.h"

#include "audio/silent_audio_backend.h"
#include "base/log.h"
#include "platform/file_utils.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {
AudioEngine* g_engine = nullptr;

float clampVolume(float v) {
    // NaN fails both range comparisons and would pass through unchanged, so it is tested by name
    // and becomes 0.
    if (std::isnan(v) || v < 0.f) return 0.f;
    return v > 1.f ? 1.f : v;
}
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!g_engine) g_engine = new AudioEngine();
    return g_engine;
}

void AudioEngine::end() {
    // Takes the backend, volumes and remembered paths with it; pointers kept from getInstance or
    // getBackend dangle afterwards.
    delete g_engine;
    g_engine = nullptr;
}

AudioBackend* AudioEngine::backend() {
    if (!backend_) {
        // No host chose a player: nothing sounds.
        backend_ = std::make_unique<SilentAudioBackend>();
        // chosen_ stays false on this path, so hasChosenBackend still reports that no host has
        // decided.
        backend_->setInitialVolumes(effectsVolume_, musicVolume_);
    }
    return backend_.get();
}

AudioBackend* AudioEngine::getBackend() { return backend(); }

void AudioEngine::useBackend(std::unique_ptr<AudioBackend> next) {
    if (!next) next = std::make_unique<SilentAudioBackend>();
    backend_ = std::move(next);  // the old backend stops and closes in its destructor
    // Also set when null was passed: a host that asks for silence has made its choice.
    chosen_ = true;
    backend_->setInitialVolumes(effectsVolume_, musicVolume_);
}

std::string AudioEngine::fullPathOf(const std::string& file) {
    return FileUtils::getInstance()->fullPathForFilename(file);
}

bool AudioEngine::soundPath(const std::string& file, size_t maxBytes, std::string& path) {
    // Effects play in frames of play: a path found sound before costs a lookup, no heap.
    if (FileUtils::getInstance()->fullPathForFilename(file, path) && soundFiles_.count(path)) return true;
    std::string reason = "not found";
    const std::string there = path.empty() ? FileUtils::getInstance()->resolveForRead(file) : path;
    if (!there.empty() && FileUtils::checkRegularFile(there, maxBytes, &reason)) {
        soundFiles_.insert(path);
        return true;
    }
    // Emptied for both outcomes below, so the caller's string, which may be the reused
    // effectPath_, holds no refused path.
    path.clear();
    // Nothing by that name: the player is told with an empty path, and says so itself.
    if (there.empty()) return true;
    // insert reports true only for a new name, so a refused effect that is played again and again
    // logs one line.
    if (refusedSounds_.insert(file).second) log("AudioEngine: refused sound file %s: %s", there.c_str(), reason.c_str());
    return false;
}

void AudioEngine::preloadEffect(const std::string& file) {
    std::string path;
    if (soundPath(file, kMaxEffectBytes, path)) backend()->preloadEffect(file, path);
}

unsigned int AudioEngine::playEffect(const std::string& file, bool loop) {
    // The member string keeps its capacity between plays. The check comes before backend(), so a
    // refused file returns 0 without creating a backend.
    if (!soundPath(file, kMaxEffectBytes, effectPath_)) return 0;
    return backend()->playEffect(file, effectPath_, loop);
}

void AudioEngine::stopEffect(unsigned int id) { backend()->stopEffect(id); }

void AudioEngine::stopAllEffects() { backend()->stopAllEffects(); }

// Skips soundPath, so the backend is told to unload even a file that would be refused for playing.
void AudioEngine::unloadEffect(const std::string& file) { backend()->unloadEffect(file, fullPathOf(file)); }

bool AudioEngine::isEffectPlaying(unsigned int id) const {
    // Reads backend_ directly, so a mere question creates no backend; without one nothing can be
    // sounding, and id 0 is what playEffect returns when nothing plays.
    return backend_ && id != 0 && backend_->isEffectPlaying(id);
}

void AudioEngine::setEffectsVolume(float volume) {
    // Clamped before it is stored, so the getter, this backend and any later one agree: 1.5 is
    // kept and passed on as 1.
    effectsVolume_ = clampVolume(volume);
    backend()->setEffectsVolume(effectsVolume_);
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    std::string path;
    // Same check as for effects but with the larger limit, 16u << 20 = 16777216 bytes against
    // 1048576.
    if (soundPath(file, kMaxMusicBytes, path)) backend()->preloadBackgroundMusic(file, path);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    std::string path;
    if (soundPath(file, kMaxMusicBytes, path)) backend()->playBackgroundMusic(file, path, loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) { backend()->stopBackgroundMusic(releaseData); }

void AudioEngine::pauseBackgroundMusic() { backend()->pauseBackgroundMusic(); }

void AudioEngine::resumeBackgroundMusic() { backend()->resumeBackgroundMusic(); }

// Without a backend the answer is false, and none is created to find out.
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_ && backend_->isBackgroundMusicPlaying(); }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    backend()->setBackgroundMusicVolume(musicVolume_);
}

}  // namespace kit
