#include "GameDefines.h"

const char* const NOTIFICATION_ENTER_FOREGROUND = "notificationEnterForeground";
const char* const NOTIFICATION_ENTER_BACKGROUND = "notificationEnterBackground";
const char* const NOTIFICATION_CLOSE_INTERSTITIAL_ADS = "notificationCloseInterstitialAds";
const char* const NOTIFICATION_START_VIDEO_ADS = "notificationStartVideoAds";
const char* const NOTIFICATION_CLOSE_VIDEO_ADS = "notificationCloseVideoAds";
// Lower-case a in the last word, as the host and the scenes know it.
const char* const NOTIFICATION_RESULT_VIDEO_ADS = "notificationResultVideoads";
const char* const NOTIFICATION_RESULT_DIALOG = "notificationResultDialog";
