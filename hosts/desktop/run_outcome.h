#pragma once
// What ended a run, for the summary line: the play field only knows that it ended, so a contact
// listener in front of the game's notes what the player touched when a drop was asked for.

#include "GameDefines.h"
#include "Scenes/PLXContactListener.h"

#include <string>

class PLXGameMainLayer;
class PLXGameScene;

namespace skyhop {

/// Why a run ended.
enum class RunEnd { None, Enemy, Needle, Ground, HoldTimeout, Fall, TimeUp, Goal, FrameLimit, Quit, Stalled };

/// The word of the summary line: "enemy", "needle", "ground", "hold", "fall", "timeup",
/// "goal", "limit", "quit", "stalled" ("none" while running).
const char* runEndName(RunEnd end);

/// Forwards every contact to the play field and remembers the first one that asked for a drop.
class RunOutcomeListener : public PLXContactListener {
public:
    using PLXContactListener::PLXContactListener;
    void BeginContact(b2Contact* contact) override;
    /// What the player touched when the run's drop was asked for (None: nothing yet).
    RunEnd cause = RunEnd::None;
};

/// Watches one run's play field frame by frame.
class RunOutcome {
public:
    /// Installs a RunOutcomeListener in field (which owns it).
    explicit RunOutcome(PLXGameMainLayer* field);
    /// Before each frame: the hold timeout is seen by its pair of requests.
    void beforeFrame();
    /// After each frame.
    void afterFrame();
    /// Why the run ended, once scene is over; None while it is not.
    RunEnd end(const PLXGameScene* scene, GameMode mode) const;

private:
    PLXGameMainLayer* field_;
    RunOutcomeListener* listener_;
    bool dropRequestedByTimer_ = false;
    bool holdTimeout_ = false;
};

/// One run as the summary line tells it.
struct RunSummary {
    GameMode mode = kGameModeNormal;
    double height = 0.0;  ///< metres (the score)
    double time = 0.0;    ///< seconds played
    unsigned frames = 0;
    RunEnd end = RunEnd::None;
};

/// "skyhop: mode=normal height=123.45m frames=5012 result=enemy"; the time attack also prints
/// "time=43.217s" before the height.
std::string formatSummary(const RunSummary& summary);

}  // namespace skyhop
