#pragma once
// What ended a run, for the summary line: the play field's own cause of the end, or what the
// program did to a run still going (a frame limit, a quit, a stall).

#include "GameDefines.h"

#include <string>

class PLXGameMainLayer;
class PLXGameScene;

namespace skyhop {

/// Why a run ended.
enum class RunEnd { None, Enemy, Needle, Ground, HoldTimeout, Fall, TimeUp, Goal, FrameLimit, Quit, Stalled };

/// The word of the summary line: "enemy", "needle", "ground", "hold", "fall", "timeup",
/// "goal", "limit", "quit", "stalled" ("none" while running).
const char* runEndName(RunEnd end);

/// Why field's run ended, once it has; None while it goes on (or without a field).
RunEnd runEndOf(const PLXGameMainLayer* field);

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

/// The run on screen, watched frame by frame for its summary line: a run begins when a play
/// scene shows, its figures are taken when it ends (a continue plays on and ends again), and its
/// line is printed when the program leaves it (another screen, a quit, the last frame).
class RunWatcher {
public:
    /// What watch() saw this frame.
    struct Step {
        PLXGameScene* began = nullptr;  ///< the scene of a run that began now
        bool continued = false;         ///< the ended run goes on after a continue
    };

    /// After frame `frame` (counted from 1) ran: follow the running scene.
    Step watch(unsigned frame);
    /// Print the watched run's line (its figures as of now, ended by ifNotOver unless it is
    /// over) and stop watching it.
    void end(RunEnd ifNotOver, unsigned frame);
    /// Stop watching without a line (shutting down).
    void drop();

    bool isWatching() const { return scene_ != nullptr; }
    /// The watched run has ended (and not continued since).
    bool isOver() const { return over_; }

private:
    void begin(PLXGameScene* scene, unsigned frame);
    RunSummary figures(unsigned frame) const;

    PLXGameScene* scene_ = nullptr;  // retained, so that a later scene at the same address is told apart
    RunSummary summary_;             // as of its last end
    unsigned startFrame_ = 0;
    bool over_ = false;
};

}  // namespace skyhop
