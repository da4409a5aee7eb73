#pragma once
// Types, notification names and constants shared by every part of the game.

#include "base/geometry.h"

/// The game mode; the manager's activeMode holds the one being played (not saved).
enum GameMode : int {
    kGameModeAll = 0,       ///< no single mode: every leaderboard
    kGameModeNormal = 1,    ///< score mode, metres, higher is better
    kGameModeHard = 2,      ///< hard score mode, metres, higher is better
    kGameModeTime100m = 3,  ///< time to 100 m, seconds, lower is better
};

/// The play scene's state, read by the head-up display, the background and the play field.
enum GameState : int {
    kGameStateLoading = 0,
    kGameStatePlaying = 1,
    kGameStatePaused = 2,
    kGameStateOver = 3,
};

/// Who stopped the frame loop; only the same reason restarts it. 0 means nobody.
enum kControlType : int {
    kControlTypeNone = 0,
    kControlTypeBackground = 1,  ///< the application went to the background
    kControlTypeAds = 5,         ///< a full-screen advertisement is on screen
};

// Notification names shared by the bridge, the application object and the scenes.
/// Posted by the application object when it comes back from the background (no object).
extern const char* const NOTIFICATION_ENTER_FOREGROUND;
/// Posted by the application object when it goes to the background (no object).
extern const char* const NOTIFICATION_ENTER_BACKGROUND;
/// Posted by OsUtils::onCloseAdsInterstitial (no object).
extern const char* const NOTIFICATION_CLOSE_INTERSTITIAL_ADS;
/// Posted by OsUtils::onShowVideoAds (no object).
extern const char* const NOTIFICATION_START_VIDEO_ADS;
/// Posted by OsUtils::onCloseVideoAds (no object).
extern const char* const NOTIFICATION_CLOSE_VIDEO_ADS;
/// Posted by OsUtils::onResultVideoAds with a NotificationVideoAdsValue.
extern const char* const NOTIFICATION_RESULT_VIDEO_ADS;
/// Posted by OsUtils::onResultDialog with a NotificationDialogValue.
extern const char* const NOTIFICATION_RESULT_DIALOG;

/// The origin point (design points).
constexpr kit::Vec2 kPointZero = kit::Vec2::zero();
/// The empty size (design points).
constexpr kit::Size kSizeZero = kit::Size::zero();
/// The empty rectangle at the origin (design points).
constexpr kit::Rect kRectZero = kit::Rect::zero();
/// Colour of time-attack values.
constexpr kit::Color3B kColorTime = kit::Color3B(185, 210, 179);
/// Colour of a new best on the result panel.
constexpr kit::Color3B kColorRecord = kit::Color3B(255, 196, 255);

/// Dialog tags: 0 expects no answer; 101 asks to continue after a video; 10001 asks to exit.
enum DialogTag : int {
    kDialogTagNone = 0,
    kDialogTagVideoContinue = 101,
    kDialogTagExit = 10001,
};
