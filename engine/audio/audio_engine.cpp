#include "audio/audio_engine.h"

#include "audio/silent_audio_backend.h"
#include "platform/file_utils.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {
AudioEngine* g_engine = nullptr;

float clampVolume(float v) {
    if (std::isnan(v) || v < 0.f) return 0.f;
    return v > 1.f ? 1.f : v;
}
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!g_engine) g_engine = new AudioEngine();
    return g_engine;
}

void AudioEngine::end() {
    delete g_engine;
    g_engine = nullptr;
}

AudioBackend* AudioEngine::backend() {
    if (!backend_) {
        // No host chose a player: nothing sounds.
        backend_ = std::make_unique<SilentAudioBackend>();
        backend_->setInitialVolumes(effectsVolume_, musicVolume_);
    }
    return backend_.get();
}

AudioBackend* AudioEngine::getBackend() { return backend(); }

void AudioEngine::useBackend(std::unique_ptr<AudioBackend> next) {
    if (!next) next = std::make_unique<SilentAudioBackend>();
    backend_ = std::move(next);  // the old backend stops and closes in its destructor
    chosen_ = true;
    backend_->setInitialVolumes(effectsVolume_, musicVolume_);
}

std::string AudioEngine::fullPathOf(const std::string& file) {
    return FileUtils::getInstance()->fullPathForFilename(file);
}

void AudioEngine::preloadEffect(const std::string& file) { backend()->preloadEffect(file, fullPathOf(file)); }

unsigned int AudioEngine::playEffect(const std::string& file, bool loop) {
    // Effects play in frames of play: the path is looked up into a kept string.
    FileUtils::getInstance()->fullPathForFilename(file, effectPath_);
    return backend()->playEffect(file, effectPath_, loop);
}

void AudioEngine::stopEffect(unsigned int id) { backend()->stopEffect(id); }

void AudioEngine::stopAllEffects() { backend()->stopAllEffects(); }

void AudioEngine::unloadEffect(const std::string& file) { backend()->unloadEffect(file, fullPathOf(file)); }

bool AudioEngine::isEffectPlaying(unsigned int id) const {
    return backend_ && id != 0 && backend_->isEffectPlaying(id);
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    backend()->setEffectsVolume(effectsVolume_);
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    backend()->preloadBackgroundMusic(file, fullPathOf(file));
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    backend()->playBackgroundMusic(file, fullPathOf(file), loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) { backend()->stopBackgroundMusic(releaseData); }

void AudioEngine::pauseBackgroundMusic() { backend()->pauseBackgroundMusic(); }

void AudioEngine::resumeBackgroundMusic() { backend()->resumeBackgroundMusic(); }

bool AudioEngine::isBackgroundMusicPlaying() const { return backend_ && backend_->isBackgroundMusicPlaying(); }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    backend()->setBackgroundMusicVolume(musicVolume_);
}

}  // namespace kit
