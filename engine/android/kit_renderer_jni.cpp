// The static native methods of kit.KitRenderer that the engine answers. They run on the host's
// GL thread, as the host's renderer calls them (touch and key events are queued to that thread);
// nativeInit is the game's.

#include "android/kit_renderer.h"

#include "base/log.h"
#include "core/application.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "android/jni_helper.h"
#include "platform/file_utils.h"
#include "views/host_view.h"

#include <jni.h>

#include <vector>

namespace kit {

namespace {
HostView* g_hostView = nullptr;  // retained for the process
constexpr jint kKeyCodeBack = 4;

// Input goes to the view the Director holds, not to g_hostView. The Director must have its view
// before the host delivers touches or keys, as the callers use the result directly.
GLView* inputView() { return Director::getInstance()->getOpenGLView(); }

// One touch of nativeTouchesBegin / End.
void singleTouch(jint id, jfloat x, jfloat y, bool begin) {
    // The view's handlers take parallel arrays with a count, so a single touch is passed as arrays
    // of one.
    const int ids[1] = {int(id)};
    const float xs[1] = {float(x)}, ys[1] = {float(y)};
    if (begin)
        inputView()->handleTouchesBegin(1, ids, xs, ys);
    else
        inputView()->handleTouchesEnd(1, ids, xs, ys);
}

// The arrays of nativeTouchesMove / Cancel; false (logged) for null arrays or unequal lengths.
bool readTouches(JNIEnv* env, const char* where, jintArray ids, jfloatArray xs, jfloatArray ys,
                 std::vector<int>* outIds, std::vector<float>* outXs, std::vector<float>* outYs) {
    if (!ids || !xs || !ys) {
        log("%s: a touch array is null; the touches are ignored", where);
        return false;
    }
    const jsize n = env->GetArrayLength(ids);
    // n is taken from the ids and then used to read all three arrays, so the lengths have to
    // agree: two ids with one x would ask for a region beyond the end of xs.
    if (env->GetArrayLength(xs) != n || env->GetArrayLength(ys) != n) {
        log("%s: %d ids with %d x and %d y values; the touches are ignored", where, int(n),
            int(env->GetArrayLength(xs)), int(env->GetArrayLength(ys)));
        return false;
    }
    // GetIntArrayRegion writes jint values; they are converted to int once the reads have
    // succeeded.
    std::vector<jint> rawIds(static_cast<size_t>(n));
    outXs->assign(size_t(n), 0.f);
    outYs->assign(size_t(n), 0.f);
    if (n > 0) {
        env->GetIntArrayRegion(ids, 0, n, rawIds.data());
        env->GetFloatArrayRegion(xs, 0, n, outXs->data());
        env->GetFloatArrayRegion(ys, 0, n, outYs->data());
    }
    // An exception from any of the region reads ends up here. outXs and outYs have been resized by
    // then, so their content counts only when the result is true.
    if (JniHelper::clearException(env, where)) return false;
    outIds->assign(rawIds.begin(), rawIds.end());
    return true;
}

void touchArrays(JNIEnv* env, const char* where, jintArray ids, jfloatArray xs, jfloatArray ys, bool cancel) {
    std::vector<int> i;
    std::vector<float> x, y;
    // Arrays of length zero are valid but stop here, so the view's handlers get at least one touch
    // from this function.
    if (!readTouches(env, where, ids, xs, ys, &i, &x, &y) || i.empty()) return;
    if (cancel)
        inputView()->handleTouchesCancel(int(i.size()), i.data(), x.data(), y.data());
    else
        inputView()->handleTouchesMove(int(i.size()), i.data(), x.data(), y.data());
}

}  // namespace

// The size matters only until a view exists: after a first call with 800 x 480, a call with 480 x
// 800 returns the same view unchanged. When create fails, g_hostView stays null and the next call
// tries again.
HostView* hostSurfaceView(int pixelsWide, int pixelsHigh) {
    if (!g_hostView) {
        g_hostView = HostView::create(pixelsWide, pixelsHigh);
        // This reference is not given back anywhere here, which keeps the pointer valid for
        // callers that hold on to it.
        if (g_hostView) g_hostView->retain();
    }
    return g_hostView;
}

HostView* currentHostSurfaceView() { return g_hostView; }

}  // namespace kit

extern "C" {

JNIEXPORT void JNICALL Java_kit_KitRenderer_nativeSetContext(JNIEnv* env, jclass, jstring assetsRoot,
                                                             jstring writablePath, jstring language) {
    std::string assets, writable, lang;
    // All three strings are read before anything is set, so one null argument leaves every setting
    // as it was.
    if (!kit::JniHelper::getString(env, assetsRoot, &assets) || !kit::JniHelper::getString(env, writablePath, &writable) ||
        !kit::JniHelper::getString(env, language, &lang)) {
        kit::log("nativeSetContext: a null argument (assets %s, writable folder %s, language %s); nothing changed",
                 assetsRoot ? "given" : "null", writablePath ? "given" : "null", language ? "given" : "null");
        return;
    }
    // The records and pictures were read from the old places: moving them now would split a
    // player's data between two folders.
    if (kit::Application* app = kit::Application::getInstance(); app && app->isLaunched()) {
        kit::log("nativeSetContext: the application is running; nothing changed");
        return;
    }
    kit::FileUtils* files = kit::FileUtils::getInstance();
    // An empty string passes the null check above but leaves the current root or folder in place.
    // The language differs: it is handed on even when empty.
    if (!assets.empty()) files->setResourceRoot(assets);
    if (!writable.empty()) files->setWritablePath(writable);
    kit::Application::setLanguageOverride(lang);
}

// Runs the Director's loop once per call, so the host's renderer sets the pace of the frames.
JNIEXPORT void JNICALL Java_kit_KitRenderer_nativeRender(JNIEnv*, jclass) {
    kit::Director::getInstance()->mainLoop();
}

JNIEXPORT void JNICALL Java_kit_KitRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    kit::singleTouch(id, x, y, true);
}

JNIEXPORT void JNICALL Java_kit_KitRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    kit::singleTouch(id, x, y, false);
}

// Carries all moved touches in one call, index by index: ids[1] belongs to xs[1] and ys[1].
JNIEXPORT void JNICALL Java_kit_KitRenderer_nativeTouchesMove(JNIEnv* env, jclass, jintArray ids, jfloatArray xs,
                                                              jfloatArray ys) {
    kit::touchArrays(env, "nativeTouchesMove", ids, xs, ys, false);
}

// Takes the same path as the moves; the last argument alone selects the cancel handler.
JNIEXPORT void JNICALL Java_kit_KitRenderer_nativeTouchesCancel(JNIEnv* env, jclass, jintArray ids,
                                                                jfloatArray xs, jfloatArray ys) {
    kit::touchArrays(env, "nativeTouchesCancel", ids, xs, ys, true);
}

// The result tells the host whether the key was used. Keys other than Back return false without
// reaching the view, and Back returns whatever its handler reports.
JNIEXPORT jboolean JNICALL Java_kit_KitRenderer_nativeKeyDown(JNIEnv*, jclass, jint keyCode) {
    if (keyCode != kit::kKeyCodeBack) return JNI_FALSE;
    return kit::inputView()->handleBackKey() ? JNI_TRUE : JNI_FALSE;
}

// The host may pause before the game has launched; there is nothing to send to the background
// then, and the call is ignored.
JNIEXPORT void JNICALL Java_kit_KitRenderer_nativeOnPause(JNIEnv*, jclass) {
    if (kit::Application* app = kit::Application::getInstance(); app && app->isLaunched()) app->enterBackground();
}

// Guarded like nativeOnPause: a resume that arrives before the launch does nothing.
JNIEXPORT void JNICALL Java_kit_KitRenderer_nativeOnResume(JNIEnv*, jclass) {
    if (kit::Application* app = kit::Application::getInstance(); app && app->isLaunched()) app->enterForeground();
}

// Asks for the existing view through currentHostSurfaceView, which creates nothing, so a call
// before the first surface is only logged.
JNIEXPORT void JNICALL Java_kit_KitRenderer_nativeDropContext(JNIEnv*, jclass) {
    kit::HostView* view = kit::currentHostSurfaceView();
    if (!view) {
        kit::log("nativeDropContext: no surface yet");
        return;
    }
    view->dropContext();
}

}  // extern "C"
