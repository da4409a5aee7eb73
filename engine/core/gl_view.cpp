/*
 * Maps window pixels to design points and turns the host's raw finger events into Touch objects
 * for the Director's TouchDispatcher. A frame size, host strip or design resolution change goes
 * through updateDesignResolution, which refreshes the scale that both conversions rely on. A
 * finger is matched by its host id from begin to end or cancel, and its Touch then moves to a
 * spare list for reuse. Handlers run inside these calls and may cause further touch events, so the
 * lists are brought up to date before each dispatch.
 */
#include "core/gl_view.h"

#include "base/log.h"
#include "core/director.h"
#include "input/keypad_dispatcher.h"
#include "input/touch.h"
#include "input/touch_dispatcher.h"

#include <algorithm>
#include <vector>

namespace kit {

namespace {
// More fingers than any phone reports; a host that never ends its touches cannot grow the map.
constexpr size_t kMaxTouches = 16;
}  // namespace

GLView* GLView::createNull(const Size& frameSizePixels) {
    auto* v = new GLView();
    v->frameSize_ = frameSizePixels;
    v->updateDesignResolution();
    v->autorelease();
    return v;
}

// The view owns one reference to each touch in either list, and a touch sits in one list at a
// time.
GLView::~GLView() {
    for (auto& kv : touches_) kv.second->release();
    for (Touch* t : spare_) t->release();
}

Touch* GLView::touchOf(int id) const {
    for (const auto& kv : touches_)
        if (kv.first == id) return kv.second;
    return nullptr;
}

// The strip is rescaled before frameSize_ changes because the old height is the divisor: 100 of
// 1000 pixels becomes 200 of 2000.
void GLView::setFrameSize(float widthPixels, float heightPixels) {
    // The host's strip keeps its share of the frame.
    if (frameSize_.height > 0.f) hostStrip_ *= heightPixels / frameSize_.height;
    frameSize_ = Size(widthPixels, heightPixels);
    updateDesignResolution();
}

void GLView::setHostStrip(float bottomPixels) {
    // At least one pixel of height stays for the design area, so the design height cannot reach
    // zero.
    hostStrip_ = std::max(0.f, std::min(bottomPixels, frameSize_.height - 1.f));
    updateDesignResolution();
}

Size GLView::getFrameSizeInPoints() const {
    const Size design = getDesignResolutionSize();
    return Size(design.width, design.height + getHostStripPoints());
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Both sizes must be positive since the width divides the frame width; a rejected call leaves
    // the earlier resolution in force.
    if (width <= 0.f || height <= 0.f) {
        log("GLView: design resolution %gx%g ignored", width, height);
        return;
    }
    designSize_ = Size(width, height);
    policy_ = policy;
    hasDesign_ = true;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    if (!hasDesign_ || frameSize_.width <= 0.f || frameSize_.height <= 0.f) {
        scaleX_ = scaleY_ = 1.f;
        return;
    }
    switch (policy_) {
        case ResolutionPolicy::FIXED_WIDTH:
            scaleX_ = scaleY_ = frameSize_.width / designSize_.width;
            // The height passed by the caller is overwritten here. A 640x1136 frame with design
            // width 320 has scale 2 and height 568; a 100 pixel strip lowers that to 518.
            designSize_.height = (frameSize_.height - hostStrip_) / scaleY_;
            break;
    }
}

Size GLView::getDesignResolutionSize() const {
    return hasDesign_ ? designSize_ : Size(frameSize_.width, frameSize_.height - hostStrip_);
}

Vec2 GLView::convertToDesign(float xPixels, float yPixels) const {
    const Size design = getDesignResolutionSize();
    // With that strip, pixel y 1136 gives 518 - 568 = -50, the bottom of the strip.
    return Vec2(xPixels / scaleX_, design.height - yPixels / scaleY_);
}

Vec2 GLView::convertToFrame(const Vec2& design) const {
    return Vec2(design.x * scaleX_, frameSize_.height - hostStrip_ - design.y * scaleY_);
}

// If id is already down, the begin is ignored and the end lifts that existing finger.
void GLView::tapDesignPoint(const Vec2& design, int id) {
    const Vec2 at = convertToFrame(design);
    handleTouchesBegin(1, &id, &at.x, &at.y);
    handleTouchesEnd(1, &id, &at.x, &at.y);
}

void GLView::handleTouchesBegin(int n, const int ids[], const float xs[], const float ys[]) {
    if (touches_.capacity() < kMaxTouches) {
        touches_.reserve(kMaxTouches);
        spare_.reserve(kMaxTouches);
    }
    std::vector<Touch*> list;
    list.swap(list_);  // a nested event gets a list of its own
    list.clear();
    for (int i = 0; i < n; ++i) {
        if (touchOf(ids[i])) continue;  // already down: the host repeated itself
        if (touches_.size() >= kMaxTouches) {
            log("GLView: more than %zu touches down; touch %d ignored", kMaxTouches, ids[i]);
            continue;
        }
        // A spare touch that only the view still holds, else a new one.
        Touch* t = nullptr;
        for (size_t s = 0; s < spare_.size() && !t; ++s) {
            // A count of 1 means only spare_ holds the touch; restarting one that game code still
            // keeps would change it under its holder.
            if (spare_[s]->getReferenceCount() != 1) continue;
            t = spare_[s];
            spare_.erase(spare_.begin() + std::ptrdiff_t(s));
            t->restart(ids[i], convertToDesign(xs[i], ys[i]), Vec2(xs[i], ys[i]));
        }
        if (!t) {
            t = Touch::create(ids[i], convertToDesign(xs[i], ys[i]), Vec2(xs[i], ys[i]));
            // This reference follows the touch from touches_ to spare_ and back, so a reused touch
            // needs no further retain.
            t->retain();
        }
        touches_.emplace_back(ids[i], t);
        list.push_back(t);
    }
    if (!list.empty()) Director::getInstance()->getTouchDispatcher()->touchesBegan(list);
    list.clear();
    // Returns the buffer for the next event, unless a nested event has already left its own there.
    if (list_.capacity() == 0) list_.swap(list);
}

void GLView::handleTouchesMove(int n, const int ids[], const float xs[], const float ys[]) {
    handleTouchesFinish(n, ids, xs, ys, Phase::Moved);
}

void GLView::handleTouchesEnd(int n, const int ids[], const float xs[], const float ys[]) {
    handleTouchesFinish(n, ids, xs, ys, Phase::Ended);
}

void GLView::handleTouchesCancel(int n, const int ids[], const float xs[], const float ys[]) {
    handleTouchesFinish(n, ids, xs, ys, Phase::Cancelled);
}

void GLView::handleTouchesFinish(int n, const int ids[], const float xs[], const float ys[], Phase phase) {
    std::vector<Touch*> list;
    list.swap(list_);  // a nested event gets a list of its own
    list.clear();
    for (int i = 0; i < n; ++i) {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const std::pair<int, Touch*>& kv) { return kv.first == ids[i]; });
        if (it == touches_.end()) continue;  // unknown finger
        it->second->moveTo(convertToDesign(xs[i], ys[i]), Vec2(xs[i], ys[i]));
        list.push_back(it->second);
        // Erasing before the dispatch lets a handler see the finger as up, and lets a nested begin
        // use the same id.
        if (phase != Phase::Moved) touches_.erase(it);  // the list below keeps the reference
    }
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (!list.empty()) {
        switch (phase) {
            case Phase::Moved: d->touchesMoved(list); break;
            case Phase::Ended: d->touchesEnded(list); break;
            case Phase::Cancelled: d->touchesCancelled(list); break;
        }
    }
    // Ended touches become spare only after the dispatch, so a nested begin cannot restart one
    // that handlers are still reading.
    if (phase != Phase::Moved) {
        // Kept for the next finger; a handful at most (a host that leaks references to ended
        // touches cannot grow the list without bound).
        for (Touch* t : list) {
            if (spare_.size() < kMaxTouches)
                spare_.push_back(t);
            else
                t->release();
        }
    }
    list.clear();
    if (list_.capacity() == 0) list_.swap(list);
}

bool GLView::handleBackKey() { return Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked(); }

}  // namespace kit
