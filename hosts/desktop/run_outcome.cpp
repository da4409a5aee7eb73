/*
 * Translates the play field's end cause into a RunEnd and formats a run's figures as one line
 * ending in the word from runEndName. FrameLimit, Quit and Stalled have no matching field cause
 * here, so runEndOf does not return them.
 */
#include "run_outcome.h"

#include "desktop_options.h"

#include "Scenes/PLXGameMainLayer.h"

#include <algorithm>
#include <cstdio>

namespace skyhop {

const char* runEndName(RunEnd end) {
    switch (end) {
        case RunEnd::None: return "none";
        case RunEnd::Enemy: return "enemy";
        case RunEnd::Needle: return "needle";
        case RunEnd::Ground: return "ground";
        case RunEnd::HoldTimeout: return "hold";
        case RunEnd::Fall: return "fall";
        case RunEnd::TimeUp: return "timeup";
        case RunEnd::Goal: return "goal";
        case RunEnd::FrameLimit: return "limit";
        case RunEnd::Quit: return "quit";
        case RunEnd::Stalled: return "stalled";
    }
    // Reached only by a value that is none of the enumerators.
    return "none";
}

RunEnd runEndOf(const PLXGameMainLayer* field) {
    // A null field counts as a run without an end cause and gives None.
    switch (field ? field->getEndCause() : kEndCauseNone) {
        case kEndCauseEnemy: return RunEnd::Enemy;
        case kEndCauseNeedle: return RunEnd::Needle;
        case kEndCauseGround: return RunEnd::Ground;
        case kEndCauseHold: return RunEnd::HoldTimeout;
        case kEndCauseFall: return RunEnd::Fall;
        case kEndCauseGoal: return RunEnd::Goal;
        case kEndCauseTimeUp: return RunEnd::TimeUp;
        case kEndCauseNone: break;
    }
    return RunEnd::None;
}

std::string formatSummary(const RunSummary& s) {
    // snprintf cuts a longer line to 255 characters and still terminates it.
    char buf[256];
    if (s.mode == kGameModeTime100m) {
        // The printed time is capped at the limit: 100.016 shows as 100.000.
        std::snprintf(buf, sizeof buf, "skyhop: mode=%s time=%.3fs height=%.2fm frames=%u result=%s",
                      desktopModeName(s.mode), std::min(s.time, 100.0), s.height, s.frames, runEndName(s.end));
    } else {
        std::snprintf(buf, sizeof buf, "skyhop: mode=%s height=%.2fm frames=%u result=%s", desktopModeName(s.mode),
                      s.height, s.frames, runEndName(s.end));
    }
    return buf;
}

}  // namespace skyhop
