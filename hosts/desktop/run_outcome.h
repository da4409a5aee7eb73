#pragma once
// What ended a run, for the summary line: the play field's own cause of the end, or what the
// program did to a run still going (a frame limit, a quit, a stall).

#include "GameDefines.h"

#include <string>

class PLXGameMainLayer;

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

}  // namespace skyhop
