/*
 * Reads the process environment and hands its values to the engine's shared objects, parsing the
 * seed strictly so that an empty or malformed one leaves the random source alone.
 */
#include "host_environment.h"
#include "process_environment.h"

#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "base/log.h"
#include "core/application.h"
#include "platform/file_utils.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

namespace skyhop {

void applyHostEnvironment() {
    const HostEnvironment env = readHostEnvironment();
    kit::FileUtils* files = kit::FileUtils::getInstance();
    files->setResourceRoot(env.resourceRoot);
    files->setWritablePath(env.writablePath);
    kit::Application::setDeviceLanguage(env.locale);
    if (env.silentAudio) kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());
    const std::string& seed = env.seed;
    if (!seed.empty()) {
        char* end = nullptr;
        // strtoull reports overflow only through errno and never clears it, so an old error would
        // reject a good seed.
        errno = 0;
        const unsigned long long value = std::strtoull(seed.c_str(), &end, 10);
        // The minus sign needs its own test because strtoull wraps negatives:
        // "-18446744073709551615" would come out as 1.
        if (errno != 0 || !end || *end != '\0' || seed[0] == '-' || value > 0xFFFFFFFFull) {
            kit::log("SKYHOP_SEED=\"%s\" is not a number from 0 to 4294967295; the system's random source is kept",
                     seed.c_str());
        } else {
            Utils::setRandomSeed(static_cast<uint32_t>(value));
        }
    }
}

}  // namespace skyhop
