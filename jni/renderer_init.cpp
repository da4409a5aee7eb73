// kit.KitRenderer.nativeInit: the renderer initialisation. The host calls it on its GL thread
// whenever its surface (and with it the GL context) was made: the first call starts the
// application, later ones restore the GL state in the new context.

#include "GameApp.h"
#include "GameAssets.h"

#include "audio/audio_engine.h"
#include "audio/kit_sound_audio_backend.h"
#include "base/log.h"
#include "android/kit_renderer.h"
#include "views/host_view.h"

#include <jni.h>

#include <memory>
#include <string>

extern "C" JNIEXPORT void JNICALL Java_kit_KitRenderer_nativeInit(JNIEnv*, jclass, jint width, jint height) {
    kit::HostView* view = kit::hostSurfaceView(int(width), int(height));
    if (!view) {
        kit::log("nativeInit: no view for a surface of %dx%d", int(width), int(height));
        return;
    }
    // The host's context when it made one current, else a surfaceless one of the view's own.
    if (!view->attachContext()) {
        kit::log("nativeInit: no GL context; nothing is drawn");
    }
    // The phone's sound is its host's player; installed here so that every sound call, the
    // volumes handed over first among them, comes on the game thread. A host that asked for
    // silence (SKYHOP_AUDIO=silent, read at load) keeps it.
    kit::AudioEngine* audio = kit::AudioEngine::getInstance();
    if (!audio->hasChosenBackend()) audio->useBackend(std::make_unique<kit::KitSoundAudioBackend>());
    // The first start checks the files the game cannot do without. A broken one is told in one
    // line (folder and file in its path, and the fault) and the game is not started: the host's
    // frames then draw an empty view and take no touch, rather than a title without its pictures
    // or a crash. Later calls do not ask again.
    static enum { kUnchecked, kSound, kBroken } assets = kUnchecked;
    if (assets == kUnchecked && !GameApp::sharedApp()) {
        GameAssets::useAssetFolders();
        std::string file, fault;
        assets = GameAssets::findBrokenEssentialAsset(&file, &fault) ? kBroken : kSound;
        if (assets == kBroken) {
            kit::log("nativeInit: the game asset %s is broken: %s; the game is not started", file.c_str(), fault.c_str());
        }
    }
    if (assets == kBroken) return;
    if (!GameApp::initRenderer(view, int(width), int(height))) {
        kit::log("nativeInit: the application did not start");
    }
}
