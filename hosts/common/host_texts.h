#pragma once
// The texts our hosts show of their own (the game's texts come from the game's table):
// the leaderboard view, the cards of views a phone would open, the banners' and ads' labels.
// English, Japanese and Korean, by the current language.

#include <string>

namespace skyhop {

enum class HostText {
    Ok,               ///< the button of a view or card
    Leaderboard,      ///< the leaderboard view's title
    NoScores,         ///< its message without a score
    BoardNormal,
    BoardHard,
    BoardTime,
    BoardTotal,
    Metres,           ///< " m" after a height
    Seconds,          ///< " s" after a time
    Store,            ///< card titles and what a phone would open
    StoreWhat,
    Review,
    ReviewWhat,
    Reward,
    RewardWhat,
    Banner,           ///< the bottom banner's label
    MyBanner,         ///< the host's own banner (its other games)
    ResultBanner,     ///< the result banner
    Interstitial,     ///< the interstitial's title
    Video,            ///< the rewarded video's title
    VideoWhat,        ///< what watching it to the end gives
    SecondsLeft,      ///< "%d" replaced by the seconds left
    Close,            ///< the ad's close button
};

/// The text in the current language (English for any language but Japanese and Korean).
std::string hostText(HostText text);

/// SecondsLeft with its number.
std::string secondsLeftText(int seconds);

}  // namespace skyhop
