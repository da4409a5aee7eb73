// The library's load hook and its platform bridge.

#include "host_environment.h"

#include "Managers/AndroidUtils.h"
#include "android/jni_helper.h"

#include <jni.h>

OsUtils* OsUtils::sharedUtils() {
    // Built on first use and kept for the process, like every single instance of the game.
    static AndroidUtils* const utils = new AndroidUtils();
    return utils;
}

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // The renderer's class is loaded by the application's class loader: threads the VM attaches
    // later find the host's classes through it.
    kit::JniHelper::setJavaVM(vm, "kit/KitRenderer");
    skyhop::applyHostEnvironment();
    return JNI_VERSION_1_4;
}
