// The native methods of the host activity jp.plumet.cmm.GameActivity. They run on the host's
// threads: each one only reserves a callback, which the game replays on its own thread in the
// next frame (OsUtils::invokeCallback), so no record or scene is touched from here.

#include "Managers/OsUtils.h"

#include <jni.h>

extern "C" {

// The leaderboard entry reads every record: it is carried out on the game thread, never here.
JNIEXPORT void JNICALL Java_jp_plumet_cmm_GameActivity_submitRankData(JNIEnv*, jobject) {
    OsUtils::sharedUtils()->reserveCallback(kCallbackSubmitRankData);
}

JNIEXPORT void JNICALL Java_jp_plumet_cmm_GameActivity_onPostSnsClose(JNIEnv*, jobject) {
    OsUtils::sharedUtils()->onPostSnsClose();
}

JNIEXPORT void JNICALL Java_jp_plumet_cmm_GameActivity_onCloseAdsInterstitial(JNIEnv*, jobject) {
    OsUtils::sharedUtils()->reserveCallback(kCallbackCloseAdsInterstitial);
}

JNIEXPORT void JNICALL Java_jp_plumet_cmm_GameActivity_onShowVideoAds(JNIEnv*, jobject) {
    OsUtils::sharedUtils()->reserveCallback(kCallbackShowVideoAds);
}

JNIEXPORT void JNICALL Java_jp_plumet_cmm_GameActivity_onCloseVideoAds(JNIEnv*, jobject) {
    OsUtils::sharedUtils()->reserveCallback(kCallbackCloseVideoAds);
}

JNIEXPORT void JNICALL Java_jp_plumet_cmm_GameActivity_onResultVideoAds(JNIEnv*, jobject, jboolean success) {
    OsUtils::sharedUtils()->reserveResultVideoAds(success != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_jp_plumet_cmm_GameActivity_onResultDialog(JNIEnv*, jobject, jint tag, jboolean ok) {
    OsUtils::sharedUtils()->reserveResultDialog(long(tag), ok != JNI_FALSE);
}

// Reward points are not part of this game; the host may still report them.
JNIEXPORT void JNICALL Java_jp_plumet_cmm_GameActivity_addRewardPoints(JNIEnv*, jobject, jboolean success,
                                                                      jint points) {
    OsUtils::sharedUtils()->addRewardPoints(success != JNI_FALSE, int(points));
}

}  // extern "C"
