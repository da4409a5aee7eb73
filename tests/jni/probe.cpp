// libskyhop_probe.so: test-only natives of jnitest.Probe that reach the platform bridge of the
// loaded libskyhop.so (through its one exported accessor) and read the pixels of the frame drawn
// last. Called on the game's GL thread, as the game itself would call the bridge.

#include "Managers/OsUtils.h"

#include <GLES2/gl2.h>
#include <jni.h>

#include <vector>

extern "C" {

JNIEXPORT jint JNICALL Java_jnitest_Probe_networkState(JNIEnv*, jclass) {
    return OsUtils::sharedUtils()->getNetworkState();
}

JNIEXPORT jboolean JNICALL Java_jnitest_Probe_gdprEea(JNIEnv*, jclass) {
    return OsUtils::sharedUtils()->isGDPREEA() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jfloatArray JNICALL Java_jnitest_Probe_safeArea(JNIEnv* env, jclass) {
    const SafeAreaInsets insets = OsUtils::sharedUtils()->getSafeAreaInsets();
    const jfloat values[4] = {insets.top, insets.bottom, insets.left, insets.right};
    jfloatArray out = env->NewFloatArray(4);
    if (out) env->SetFloatArrayRegion(out, 0, 4, values);
    return out;
}

// Every service that calls the host, once each, in the order of the helper class's table.
JNIEXPORT void JNICALL Java_jnitest_Probe_callEveryService(JNIEnv*, jclass) {
    OsUtils* u = OsUtils::sharedUtils();
    u->getNetworkState();
    u->postSns("スカイホップ 123.45m \xF0\x9F\x8E\x88", "/tmp/screenshot.jpg");
    u->startGame();
    u->endGame();
    u->showRankView();
    u->submitRankData("jp.qeld.skyHop.score", "123.45", 2);
    u->showStoreView();
    u->showReviewView();
    u->showRewardView();
    u->showBanner();
    u->hideBanner();
    u->showMyBanner();
    u->hideMyBanner();
    u->showAdsResultBanner();
    u->hideAdsResultBanner();
    u->precacheVideoAds();
    u->sendAnalyticsScene("TopView");
    u->sendAnalyticsEvent("VideoAds", "Show", "Show", 0);
    u->showToast("한국어 토스트");
    u->showDialog("", "終了しますか？", "はい", "いいえ", 10001);
    u->showDialog("", "OK only", "OK", 0);
    u->isGDPREEA();
    u->showGDPRDialog();
    u->runExit();
}

JNIEXPORT void JNICALL Java_jnitest_Probe_showAdsInterstitial(JNIEnv*, jclass) {
    OsUtils::sharedUtils()->showAdsInterstitial();
}

JNIEXPORT void JNICALL Java_jnitest_Probe_showVideoAds(JNIEnv*, jclass) {
    OsUtils::sharedUtils()->showVideoAds();
}

// The frame drawn last: {width, height, then ARGB pixels from the top row}; null without GL.
JNIEXPORT jintArray JNICALL Java_jnitest_Probe_readPixels(JNIEnv* env, jclass) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    if (glGetError() != GL_NO_ERROR || w <= 0 || h <= 0) return nullptr;
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return nullptr;
    std::vector<jint> out(size_t(w) * size_t(h) + 2);
    out[0] = w;
    out[1] = h;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = &rgba[size_t(h - 1 - y) * size_t(w) * 4];
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = row + x * 4;
            out[2 + size_t(y) * size_t(w) + size_t(x)] =
                jint((uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]));
        }
    }
    jintArray result = env->NewIntArray(jsize(out.size()));
    if (result) env->SetIntArrayRegion(result, 0, jsize(out.size()), out.data());
    return result;
}

}  // extern "C"
