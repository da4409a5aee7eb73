// skyhop: the desktop program (a window, or off-screen with --headless).
#include "desktop_options.h"
#include "process_environment.h"
#include "desktop_runner.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "core/application.h"
#include "platform/file_utils.h"

#include <memory>

int main(int argc, char** argv) {
    skyhop::restartWithHugePages(argv);
    // The engine reads no environment: the host hands it its folders, locale and sound.
    const skyhop::HostEnvironment env = skyhop::readHostEnvironment();
    kit::Application::setDeviceLanguage(env.locale);
    kit::FileUtils::getInstance()->setResourceRoot(env.resourceRoot);
    kit::FileUtils::getInstance()->setWritablePath(env.writablePath);
    if (env.silentAudio) kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());
    skyhop::endProcess(skyhop::runDesktop(argc, argv));
}
