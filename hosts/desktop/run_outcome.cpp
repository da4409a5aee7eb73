/*
 * Follows the play scene on screen and prints one summary line for each run it leaves. watch()
 * runs after every frame and compares the director's running scene with the retained one: a new
 * play scene goes to begin(), a departed one to end(). When the game state turns to over, the
 * figures are frozen in summary_, and end() prints those or, for a run still going, takes fresh
 * ones. drop() clears all the state between runs.
 */
#include "run_outcome.h"

#include "desktop_options.h"

#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"

#include "nodes/transition_scene.h"
#include "core/director.h"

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
    return "none";
}

RunEnd runEndOf(const PLXGameMainLayer* field) {
    // A null field takes the same path as a run with no cause yet and gives None.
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
    char buf[256];
    if (s.mode == kGameModeTime100m) {
        // The printed time is capped at 100 seconds: 100.016 comes out as 100.000s.
        std::snprintf(buf, sizeof buf, "skyhop: mode=%s time=%.3fs height=%.2fm frames=%u result=%s",
                      desktopModeName(s.mode), std::min(s.time, 100.0), s.height, s.frames, runEndName(s.end));
    } else {
        std::snprintf(buf, sizeof buf, "skyhop: mode=%s height=%.2fm frames=%u result=%s", desktopModeName(s.mode),
                      s.height, s.frames, runEndName(s.end));
    }
    return buf;
}

RunSummary RunWatcher::figures(unsigned frame) const {
    // The copy carries the mode set by begin(); callers fill in the end themselves.
    RunSummary s = summary_;
    PLXGameMainLayer* field = scene_->getMainLayer();
    s.height = field ? field->getScore() : 0.0;
    s.time = field ? field->playTime : 0.0;
    // A run first seen at frame 61 has startFrame_ 60, so it counts 1 frame then and 40 at frame
    // 100.
    s.frames = frame - startFrame_;
    return s;
}

void RunWatcher::begin(PLXGameScene* scene, unsigned frame) {
    drop();
    scene_ = scene;
    // This reference keeps the scene readable after the director has left it, when end() still
    // needs its figures.
    scene_->retain();
    summary_.mode = PLXMainManager::getGameManager()->activeMode;
    startFrame_ = frame - 1;  // the frame that first showed it counts
}

void RunWatcher::end(RunEnd ifNotOver, unsigned frame) {
    if (!scene_) return;
    RunSummary summary = summary_;
    // A run already over keeps its frozen figures and cause, so frames spent on the result screen
    // don't count and ifNotOver is ignored.
    if (!over_) {
        summary = figures(frame);
        summary.end = ifNotOver;
    }
    std::printf("%s\n", formatSummary(summary).c_str());
    std::fflush(stdout);
    drop();
}

void RunWatcher::drop() {
    if (scene_) scene_->release();
    scene_ = nullptr;
    summary_ = RunSummary();
    startFrame_ = 0;
    over_ = false;
}

RunWatcher::Step RunWatcher::watch(unsigned frame) {
    Step step;
    kit::Scene* running = kit::Director::getInstance()->getRunningScene();
    // During a transition the running scene is the transition itself, which must not pass for
    // leaving the run.
    const bool switching = dynamic_cast<kit::TransitionScene*>(running) != nullptr;
    // Left for another screen (retry, mode select): its line is printed.
    if (scene_ && running != scene_ && !switching) end(RunEnd::Quit, frame);
    PLXGameScene* shown = dynamic_cast<PLXGameScene*>(running);
    if (shown && shown != scene_) {
        begin(shown, frame);
        step.began = shown;
    }
    if (!scene_) return step;

    const bool over = scene_->gameState == kGameStateOver;
    // Acts only on the change to over; after a continue, the next end overwrites the earlier
    // figures.
    if (over && !over_) {
        summary_ = figures(frame);
        summary_.end = runEndOf(scene_->getMainLayer());
    } else if (!over && over_) {
        step.continued = true;
    }
    over_ = over;
    return step;
}

}  // namespace skyhop
