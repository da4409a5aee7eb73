#include "host_environment.h"

#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "base/log.h"
#include "core/application.h"
#include "platform/file_utils.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

namespace skyhop {

namespace {

std::string environmentValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string writablePath() {
    std::string dir = environmentValue("SKYHOP_DATA_DIR");
    if (!dir.empty()) return withSlash(dir);
    // A relative XDG_DATA_HOME is invalid and ignored.
    dir = environmentValue("XDG_DATA_HOME");
    if (!dir.empty() && dir[0] == '/') return withSlash(dir) + "skyhop/";
    std::string home = environmentValue("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir ? pw->pw_dir : "";
    }
    if (home.empty()) home = "/tmp";
    return withSlash(home) + ".local/share/skyhop/";
}

}  // namespace

void applyHostEnvironment() {
    std::string assets = environmentValue("SKYHOP_ASSETS");
#ifdef SKYHOP_DEFAULT_ASSETS
    if (assets.empty()) assets = SKYHOP_DEFAULT_ASSETS;
#endif
    kit::FileUtils* files = kit::FileUtils::getInstance();
    if (!assets.empty()) files->setResourceRoot(withSlash(assets));
    files->setWritablePath(writablePath());
    kit::Application::setDeviceLanguage(environmentValue("LANG"));
    if (environmentValue("SKYHOP_AUDIO") == "silent")
        kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());
    const std::string seed = environmentValue("SKYHOP_SEED");
    if (!seed.empty()) {
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(seed.c_str(), &end, 10);
        if (errno != 0 || !end || *end != '\0' || seed[0] == '-' || value > 0xFFFFFFFFull) {
            kit::log("SKYHOP_SEED=\"%s\" is not a number from 0 to 4294967295; the system's random source is kept",
                     seed.c_str());
        } else {
            Utils::setRandomSeed(static_cast<uint32_t>(value));
        }
    }
}

}  // namespace skyhop
