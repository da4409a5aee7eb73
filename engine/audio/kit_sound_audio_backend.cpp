#include "audio/kit_sound_audio_backend.h"

#include "android/jni_helper.h"
#include "base/log.h"

#include <jni.h>

namespace kit {

namespace {

const char* const kS = "(Ljava/lang/String;)V";

// One static call of kit.KitSound: looked up when made; the path string and the class reference
// are deleted when it goes, and an exception the method threw is cleared (and logged).
class SoundCall {
public:
    SoundCall(const KitSoundAudioBackend& backend, const char* method, const char* signature) : method_(method) {
        std::string missing;
        found_ = JniHelper::getStaticMethodInfo(info_, KitSoundAudioBackend::kClassName, method, signature, &missing);
        if (!found_ && !missing.empty()) backend.reportMissing(missing);
    }
    ~SoundCall() {
        if (!found_) return;
        if (path_) info_.env->DeleteLocalRef(path_);
        info_.env->DeleteLocalRef(info_.classID);
    }
    SoundCall(const SoundCall&) = delete;
    SoundCall& operator=(const SoundCall&) = delete;

    /// The path as a Java string, deleted with the call; null when the method is missing or the
    /// VM is out of memory (the call is then not made).
    jstring path(const std::string& file) {
        if (!found_) return nullptr;
        path_ = JniHelper::newString(info_.env, file);
        if (!path_) stringFailed_ = true;
        return path_;
    }

    template <typename... Args>
    void callVoid(Args... args) {
        if (!ok()) return;
        info_.env->CallStaticVoidMethod(info_.classID, info_.methodID, args...);
        JniHelper::clearException(info_.env, method_);
    }

    template <typename... Args>
    jint callInt(Args... args) {
        if (!ok()) return 0;
        const jint result = info_.env->CallStaticIntMethod(info_.classID, info_.methodID, args...);
        // A method that threw answered nothing.
        return JniHelper::clearException(info_.env, method_) ? 0 : result;
    }

    template <typename... Args>
    bool callBoolean(Args... args) {
        if (!ok()) return false;
        const jboolean result = info_.env->CallStaticBooleanMethod(info_.classID, info_.methodID, args...);
        return JniHelper::clearException(info_.env, method_) ? false : result != JNI_FALSE;
    }

private:
    bool ok() const { return found_ && !stringFailed_; }

    const char* method_;
    JniMethodInfo info_;
    jstring path_ = nullptr;
    bool found_ = false;
    bool stringFailed_ = false;
};

void callWithPath(const KitSoundAudioBackend& backend, const char* method, const std::string& file) {
    SoundCall call(backend, method, kS);
    jstring path = call.path(file);
    call.callVoid(path);
}

// Volumes cross as floats; varargs carry them as double, as JNI expects.
void callWithVolume(const KitSoundAudioBackend& backend, const char* method, float volume) {
    SoundCall(backend, method, "(F)V").callVoid(static_cast<jdouble>(volume));
}

}  // namespace

void KitSoundAudioBackend::reportMissing(const std::string& what) const {
    // A class that is missing is missing for every method: one line for it, one per missing method.
    if (reported_.insert(what).second) log("AudioEngine: %s; those sounds do nothing", what.c_str());
}

void KitSoundAudioBackend::preloadEffect(const std::string& file, const std::string&) {
    callWithPath(*this, "preloadEffect", file);
}

unsigned int KitSoundAudioBackend::playEffect(const std::string& file, const std::string&, bool loop) {
    SoundCall call(*this, "playEffect", "(Ljava/lang/String;Z)I");
    jstring path = call.path(file);
    // The host's id crosses as its bits: a negative Java int comes back the same in stopEffect.
    return static_cast<unsigned int>(call.callInt(path, static_cast<jboolean>(loop ? JNI_TRUE : JNI_FALSE)));
}

void KitSoundAudioBackend::stopEffect(unsigned int id) {
    SoundCall(*this, "stopEffect", "(I)V").callVoid(static_cast<jint>(id));
}

void KitSoundAudioBackend::stopAllEffects() { SoundCall(*this, "stopAllEffects", "()V").callVoid(); }

void KitSoundAudioBackend::unloadEffect(const std::string& file, const std::string&) {
    callWithPath(*this, "unloadEffect", file);
}

void KitSoundAudioBackend::setEffectsVolume(float volume) { callWithVolume(*this, "setEffectsVolume", volume); }

bool KitSoundAudioBackend::isEffectPlaying(unsigned int id) const {
    return SoundCall(*this, "isEffectPlaying", "(I)Z").callBoolean(static_cast<jint>(id));
}

void KitSoundAudioBackend::preloadBackgroundMusic(const std::string& file, const std::string&) {
    callWithPath(*this, "preloadMusic", file);
}

void KitSoundAudioBackend::playBackgroundMusic(const std::string& file, const std::string&, bool loop) {
    SoundCall call(*this, "playMusic", "(Ljava/lang/String;Z)V");
    jstring path = call.path(file);
    call.callVoid(path, static_cast<jboolean>(loop ? JNI_TRUE : JNI_FALSE));
}

void KitSoundAudioBackend::stopBackgroundMusic(bool releaseData) {
    SoundCall(*this, "stopMusic", "(Z)V").callVoid(static_cast<jboolean>(releaseData ? JNI_TRUE : JNI_FALSE));
}

void KitSoundAudioBackend::pauseBackgroundMusic() { SoundCall(*this, "pauseMusic", "()V").callVoid(); }

void KitSoundAudioBackend::resumeBackgroundMusic() { SoundCall(*this, "resumeMusic", "()V").callVoid(); }

bool KitSoundAudioBackend::isBackgroundMusicPlaying() const {
    return SoundCall(*this, "isMusicPlaying", "()Z").callBoolean();
}

void KitSoundAudioBackend::setBackgroundMusicVolume(float volume) { callWithVolume(*this, "setMusicVolume", volume); }

}  // namespace kit
