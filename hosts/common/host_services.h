#pragma once
// What a host of ours shows for the game's platform services, as plain values: the advertisement
// card and the dialogs the game asked for. The desktop program and the web page keep them their own
// way (host threads, animation frames) and draw them alike (host_overlay.h).

#include <string>

namespace skyhop {

/// The advertisement card the host shows over the game, if any.
struct AdCard {
    enum class Kind { None, Interstitial, Video };
    Kind kind = Kind::None;
    double secondsLeft = 0.0;  ///< the countdown shown on the card
    double totalSeconds = 0.0; ///< how long the ad shows
};

/// A dialog the game asked for, until the host answers it.
struct DialogRequest {
    unsigned id = 0;             ///< the host's number of the dialog (from 1)
    std::string title;
    std::string message;
    std::string yes;             ///< "" for a one-button dialog
    std::string no;
    long tag = 0;                ///< handed back with the answer
    bool reportsResult = true;   ///< false for views that give no answer (leaderboard, cards)
};

/// The game's question (showDialog): its texts and tag as given, answered yes or no.
DialogRequest questionDialog(const std::string& title, const std::string& message, const std::string& yes,
                             const std::string& no, long tag);
/// A view a phone would open (the leaderboard, the store, ...): one OK button, no answer.
DialogRequest viewCard(const std::string& title, const std::string& message);

}  // namespace skyhop
