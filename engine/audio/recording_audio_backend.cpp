/*
 * Stands in for a sound backend by writing down each call and tracking what would be playing,
 * without decoding or playing anything. The methods that take a call record it first and then
 * update the state, so the log also holds calls that change nothing, such as stopping an unknown
 * id. Initial volumes are the exception: they set state but leave no entry. callTexts turns the
 * log into readable lines in call order.
 */
#include "audio/recording_audio_backend.h"

#include <cstdio>

namespace kit {

namespace {
std::string flag(bool b) { return b ? "true" : "false"; }
// %g drops trailing zeros and keeps six significant digits: 1.0f gives "1", and 0.3f gives "0.3"
// although its stored value is slightly larger.
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
}  // namespace

// The file comes first, then the arguments: playEffect with "a.wav" and no loop gives
// "playEffect(a.wav, false)". An empty file is left out, so stopEffect on id 3 gives
// "stopEffect(3)".
std::string AudioCall::toString() const {
    std::string s = name + "(";
    bool first = true;
    auto add = [&](const std::string& part) {
        if (!first) s += ", ";
        s += part;
        first = false;
    };
    if (!file.empty()) add(file);
    for (const auto& a : args) add(a);
    return s + ")";
}

std::vector<std::string> RecordingAudioBackend::callTexts() const {
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const auto& c : calls_) out.push_back(c.toString());
    return out;
}

void RecordingAudioBackend::record(const char* name, const std::string& file, std::vector<std::string> args) {
    calls_.push_back(AudioCall{name, file, std::move(args)});
}

void RecordingAudioBackend::preloadEffect(const std::string& file, const std::string&) {
    record("preloadEffect", file);
}

unsigned int RecordingAudioBackend::playEffect(const std::string& file, const std::string&, bool loop) {
    // Each play gets a new id, even for the same file. Nothing here ends an effect by itself: a
    // one-shot stays in playing_ until it is stopped or unloaded.
    const unsigned int id = nextId_++;
    record("playEffect", file, {flag(loop)});
    playing_.insert(id);
    idFiles_.emplace_back(id, file);
    return id;
}

void RecordingAudioBackend::stopEffect(unsigned int id) {
    record("stopEffect", "", {std::to_string(id)});
    playing_.erase(id);
}

void RecordingAudioBackend::stopAllEffects() {
    record("stopAllEffects", "");
    playing_.clear();
}

void RecordingAudioBackend::unloadEffect(const std::string& file, const std::string&) {
    record("unloadEffect", file);
    // One file may have several ids, so the whole list is searched. Entries remain after a stop,
    // and erasing an id that is no longer in playing_ does nothing.
    for (const auto& f : idFiles_)
        if (f.second == file) playing_.erase(f.first);
}

// Overrides the base version, which would call the two setters and so add entries the game never
// caused.
void RecordingAudioBackend::setInitialVolumes(float effectsVolume, float musicVolume) {
    effectsVolume_ = effectsVolume;
    musicVolume_ = musicVolume;
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    record("setEffectsVolume", "", {number(volume)});
    effectsVolume_ = volume;
}

void RecordingAudioBackend::preloadBackgroundMusic(const std::string& file, const std::string&) {
    record("preloadBackgroundMusic", file);
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& file, const std::string&, bool loop) {
    record("playBackgroundMusic", file, {flag(loop)});
    music_ = file;
    musicOn_ = true;
    musicPaused_ = false;
}

void RecordingAudioBackend::stopBackgroundMusic(bool releaseData) {
    record("stopBackgroundMusic", "", {flag(releaseData)});
    musicOn_ = false;
    musicPaused_ = false;
}

void RecordingAudioBackend::pauseBackgroundMusic() {
    record("pauseBackgroundMusic", "");
    // Pausing without music leaves the flag alone, so musicPaused_ is true only while musicOn_ is.
    if (musicOn_) musicPaused_ = true;
}

void RecordingAudioBackend::resumeBackgroundMusic() {
    record("resumeBackgroundMusic", "");
    musicPaused_ = false;
}

void RecordingAudioBackend::setBackgroundMusicVolume(float volume) {
    record("setBackgroundMusicVolume", "", {number(volume)});
    musicVolume_ = volume;
}

}  // namespace kit
