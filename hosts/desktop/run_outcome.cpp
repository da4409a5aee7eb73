#include "run_outcome.h"

#include "desktop_options.h"

#include "Parts/PLXB2Sprite.h"
#include "Parts/PLXBlockB2Sprite.h"
#include "Parts/PLXHumanSprite.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"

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

void RunOutcomeListener::BeginContact(b2Contact* contact) {
    const bool before = layer && layer->isDrop;
    PLXContactListener::BeginContact(contact);
    if (!layer || before || !layer->isDrop || cause != RunEnd::None) return;
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    b2Body* other = (layer->player && a == layer->player->body) ? b : a;
    if (other == layer->groundBody) {
        cause = RunEnd::Ground;
    } else if (auto* block = dynamic_cast<PLXBlockB2Sprite*>(PLXB2Sprite::fromBody(other))) {
        cause = block->blockType == kBlockTypeNeedle ? RunEnd::Needle : RunEnd::Enemy;
    }
}

RunOutcome::RunOutcome(PLXGameMainLayer* field) : field_(field), listener_(new RunOutcomeListener(field)) {
    field_->setContactListener(listener_);
}

void RunOutcome::beforeFrame() {
    // The hold timer asks for a release and a drop together, outside any contact.
    dropRequestedByTimer_ = field_->isDrop && field_->isReleaseFixed && listener_->cause == RunEnd::None;
}

void RunOutcome::afterFrame() {
    if (dropRequestedByTimer_ && field_->getIsDropped()) holdTimeout_ = true;
    dropRequestedByTimer_ = false;
}

RunEnd RunOutcome::end(const PLXGameScene* scene, GameMode mode) const {
    if (!scene || scene->gameState != kGameStateOver) return RunEnd::None;
    if (listener_->cause != RunEnd::None) return listener_->cause;
    if (holdTimeout_) return RunEnd::HoldTimeout;
    if (mode == kGameModeTime100m && !field_->getIsDropped()) return RunEnd::Goal;
    if (mode == kGameModeTime100m && field_->playTime >= 100.f) return RunEnd::TimeUp;
    return RunEnd::Fall;
}

std::string formatSummary(const RunSummary& s) {
    char buf[256];
    if (s.mode == kGameModeTime100m) {
        std::snprintf(buf, sizeof buf, "skyhop: mode=%s time=%.3fs height=%.2fm frames=%u result=%s",
                      desktopModeName(s.mode), std::min(s.time, 100.0), s.height, s.frames, runEndName(s.end));
    } else {
        std::snprintf(buf, sizeof buf, "skyhop: mode=%s height=%.2fm frames=%u result=%s", desktopModeName(s.mode),
                      s.height, s.frames, runEndName(s.end));
    }
    return buf;
}

}  // namespace skyhop
