#include "demo_player.h"

#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"

#include "base/log.h"
#include "nodes/menu_item.h"
#include "nodes/scene.h"
#include "nodes/sprite.h"
#include "nodes/sprite_frame_cache.h"
#include "nodes/transition_scene.h"

#include <cmath>

namespace skyhop {

const char* const DemoButtons::kStart = "cmm_btn_start_u.png";
const char* const DemoButtons::kTop = "cmm_btn_top_u.png";
const char* const DemoButtons::kRetry = "cmm_btn_retry_st_u.png";
const char* const DemoButtons::kMode = "cmm_btn_mode_u.png";
const char* const DemoButtons::kContinue = "cmm_btn_continue_ads_u.png";
const char* const DemoButtons::kResume = "cmm_btn_resume_u.png";
const char* const DemoButtons::kModeLock = "mode_btn_l.png";

const char* DemoButtons::modeButton(GameMode mode) {
    switch (mode) {
        case kGameModeHard: return "mode_2_btn_u.png";
        case kGameModeTime100m: return "mode_3_btn_u.png";
        default: return "mode_1_btn_u.png";
    }
}

namespace {

// What tells the screens apart: the picture only that screen shows.
const char* const kTitlePicture = "top_bg.png";
const char* const kModeSelectPicture = "mode_stage_bg.png";
const char* const kHowtoPicture = "howto_bg.png";
// The busy indicator of the cover: nothing below it can be touched while it turns.
const char* const kCoverPicture = "cmm_indicator.png";
// A scene-changing tap that changed nothing in this many frames may be made again.
constexpr unsigned kRetapFrames = 120;
// The first result at least this high takes the continue it offers, metres.
constexpr double kContinueHeight = 100.0;
// After a continue tap the panel is left alone until the run goes on: the game waits half a
// second after a granted video. Only when the panel has stood this many frames with nothing over
// it (the video failed, or a message came instead) does the player carry on.
constexpr unsigned kContinueWaitFrames = 60;

const kit::SpriteFrame* frameOf(const std::string& picture) {
    kit::SpriteFrameCache* cache = kit::SpriteFrameCache::getInstance();
    return cache->hasSpriteFrame(picture) ? cache->getSpriteFrameByName(picture) : nullptr;
}

bool shows(const kit::Node* node, const kit::SpriteFrame* frame) {
    const auto* sprite = dynamic_cast<const kit::Sprite*>(node);
    return sprite && sprite->isFrameDisplayed(frame);
}

// Scale of node as drawn (its own and its ancestors').
float drawnScale(const kit::Node* node) {
    float scale = 1.f;
    for (; node; node = node->getParent()) scale *= node->getScaleX() * node->getScaleY();
    return scale;
}

const kit::MenuItem* findItem(const kit::Node* node, const kit::SpriteFrame* frame) {
    if (!node || !node->isVisible()) return nullptr;
    if (const auto* item = dynamic_cast<const kit::MenuItemSprite*>(node)) {
        if (item->isEnabled() && shows(item->getNormalImage(), frame)) return item;
    }
    for (const kit::Node* child : node->getChildren()) {
        if (const kit::MenuItem* found = findItem(child, frame)) return found;
    }
    return nullptr;
}

bool findPicture(const kit::Node* node, const kit::SpriteFrame* frame) {
    if (!node || !node->isVisible()) return false;
    if (shows(node, frame)) return true;
    for (const kit::Node* child : node->getChildren()) {
        if (findPicture(child, frame)) return true;
    }
    return false;
}

// Whether node or an ancestor is running an action (a button still popping in or shaking).
bool isMoving(const kit::Node* node) {
    for (; node; node = node->getParent()) {
        if (node->getNumberOfRunningActions() > 0 && !dynamic_cast<const kit::Scene*>(node)) return true;
    }
    return false;
}

}  // namespace

bool findButtonByPicture(const kit::Node* root, const std::string& picture, kit::Vec2* centre) {
    const kit::SpriteFrame* frame = frameOf(picture);
    if (!frame) return false;
    const kit::MenuItem* item = findItem(root, frame);
    if (!item || std::fabs(drawnScale(item) - 1.f) > 0.01f || isMoving(item)) return false;
    const kit::Size size = item->getContentSize();
    if (centre) *centre = item->convertToWorldSpace(kit::Vec2(size.width / 2.f, size.height / 2.f));
    return true;
}

bool isPictureShown(const kit::Node* root, const std::string& picture) {
    const kit::SpriteFrame* frame = frameOf(picture);
    return frame && findPicture(root, frame);
}

DemoPlayer::DemoPlayer(GameMode mode, unsigned runs) : mode_(mode), runs_(runs == 0 ? 1 : runs) {}

DemoPlayer::~DemoPlayer() = default;

DemoScreen DemoPlayer::look(kit::Scene* running) const {
    if (!running || dynamic_cast<kit::TransitionScene*>(running)) return DemoScreen::None;
    if (dynamic_cast<PLXGameScene*>(running)) return DemoScreen::Play;
    if (isPictureShown(running, kTitlePicture)) return DemoScreen::Title;
    if (isPictureShown(running, kModeSelectPicture)) return DemoScreen::ModeSelect;
    if (isPictureShown(running, kHowtoPicture)) return DemoScreen::Howto;
    return DemoScreen::None;
}

DemoAction DemoPlayer::frame(kit::Scene* running, float dt) {
    const DemoScreen screen = look(running);
    if (screen != screen_ || running != seen_) {
        // A new screen: look at it for a moment first.
        if (screen == DemoScreen::Play && screen_ != DemoScreen::Play) {
            ++runsStarted_;
            auto* play = static_cast<PLXGameScene*>(running);
            driver_ = std::make_unique<AutoplayDriver>(play->getMainLayer());
        }
        if (screen == DemoScreen::ModeSelect) triedLock_ = false;
        screen_ = screen;
        seen_ = running;
        settle_ = 0;
        tappedHere_ = false;
    }
    ++settle_;
    if (tappedHere_ && settle_ % kRetapFrames == 0) tappedHere_ = false;
    if (done_) return {};
    switch (screen) {
        case DemoScreen::Title: return onTitle(running);
        case DemoScreen::ModeSelect: return onModeSelect(running);
        case DemoScreen::Howto: return onHowto(running);
        case DemoScreen::Play: return onPlay(static_cast<PLXGameScene*>(running), dt);
        case DemoScreen::None: break;
    }
    return {};
}

DemoAction DemoPlayer::press(kit::Scene* scene, const char* picture) {
    DemoAction action;
    const unsigned looked = screen_ == DemoScreen::Play ? resultFrames_ : settle_;
    if (tappedHere_ || looked < kSettleFrames || isPictureShown(scene, kCoverPicture)) return action;
    action.tap = findButtonByPicture(scene, picture, &action.at);
    if (action.tap) kit::log("skyhop: the demo player taps %s at (%.0f, %.0f)", picture, action.at.x, action.at.y);
    return action;
}

DemoAction DemoPlayer::onTitle(kit::Scene* scene) {
    if (goingBack_) {
        done_ = true;
        return {};
    }
    DemoAction action = press(scene, DemoButtons::kStart);
    if (action.tap) tappedHere_ = true;
    return action;
}

DemoAction DemoPlayer::onModeSelect(kit::Scene* scene) {
    DemoAction action;
    if (goingBack_) {
        action = press(scene, DemoButtons::kTop);
        if (action.tap) tappedHere_ = true;
        return action;
    }
    // A locked mode is tried once (it shakes and beeps), then the normal mode is played.
    const char* wanted = DemoButtons::modeButton(mode_);
    if (mode_ != kGameModeNormal) {
        kit::Vec2 at;
        const kit::SpriteFrame* lock = frameOf(DemoButtons::kModeLock);
        const kit::SpriteFrame* button = frameOf(wanted);
        const kit::MenuItem* item = button ? findItem(scene, button) : nullptr;
        const bool locked = item && lock && findPicture(item, lock);
        fellBack_ = locked;
        if (locked && triedLock_) wanted = DemoButtons::modeButton(kGameModeNormal);
        if (locked && !triedLock_) {
            action = press(scene, wanted);
            if (action.tap) {
                triedLock_ = true;
                settle_ = 0;  // watch the shake before the next tap
            }
            return action;
        }
    }
    action = press(scene, wanted);
    if (action.tap) tappedHere_ = true;
    return action;
}

DemoAction DemoPlayer::onHowto(kit::Scene* scene) {
    // Opened before the first game it offers start; from the title it offers the way back.
    DemoAction action = press(scene, DemoButtons::kStart);
    if (!action.tap) action = press(scene, DemoButtons::kTop);
    if (action.tap) tappedHere_ = true;
    return action;
}

DemoAction DemoPlayer::onPlay(PLXGameScene* scene, float dt) {
    DemoAction action;
    switch (scene->gameState) {
        case kGameStatePlaying:
            if (resultFrames_ != 0 && driver_) driver_->policy().reset();  // continued
            resultFrames_ = 0;
            awaitingContinue_ = false;
            if (driver_ && driver_->decide(dt)) {
                action.tap = true;
                action.at = kit::Vec2(kJumpX, kJumpY);
            }
            tappedHere_ = false;
            return action;
        case kGameStatePaused:
            ++resultFrames_;
            action = press(scene, DemoButtons::kResume);
            if (action.tap) resultFrames_ = 0;
            return action;
        case kGameStateOver:
            // The policy keeps watching (world time, moving obstacles) but no longer touches.
            if (driver_) driver_->decide(dt);
            return onResult(scene);
        default:
            return action;
    }
}

DemoAction DemoPlayer::onResult(PLXGameScene* scene) {
    DemoAction action;
    // The panel is read once its buttons have popped in.
    if (!findButtonByPicture(scene, DemoButtons::kRetry, nullptr)) return action;
    if (++resultFrames_ < kSettleFrames) return action;
    if (awaitingContinue_) {
        // The question, the video's cover, then half a second before the run goes on.
        if (isPictureShown(scene, kCoverPicture)) continueWait_ = 0;
        if (++continueWait_ < kContinueWaitFrames) return action;
        awaitingContinue_ = false;
        kit::log("skyhop: the demo player saw no continue come and carries on");
    }
    PLXGameMainLayer* field = scene->getMainLayer();
    const bool high = field && field->getScore() >= kContinueHeight;
    if (high && !continued_) {
        action = press(scene, DemoButtons::kContinue);
        continued_ = true;  // the first such result only, offered or not
        if (action.tap) {
            ++continuesAsked_;
            continueWanted_ = true;
            awaitingContinue_ = true;  // the question, then the video: wait for the run to go on
            continueWait_ = 0;
            return action;
        }
    }
    if (runsStarted_ < runs_ && !fellBack_) {
        action = press(scene, DemoButtons::kRetry);
    } else if (runsStarted_ < runs_) {
        // Playing the normal mode for want of the asked one: see whether it is open now.
        action = press(scene, DemoButtons::kMode);
    } else {
        action = press(scene, DemoButtons::kMode);
        if (action.tap) goingBack_ = true;
    }
    if (action.tap) tappedHere_ = true;
    return action;
}

bool DemoPlayer::answerFor(long tag) const {
    return tag == kDialogTagVideoContinue && continueWanted_;
}

}  // namespace skyhop
