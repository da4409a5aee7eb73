/*
 * Maps window pixels to design points and turns the host's touch events into Touch objects for the
 * TouchDispatcher. Any change of frame or design size goes through updateDesignResolution, which
 * sets the scales that convertToDesign divides by. A finger's Touch is created at its begin, stays
 * retained in touches_ under the host's id while it moves, and is released after its end or cancel
 * has been dispatched.
 */
#include "core/gl_view.h"

#include "base/log.h"
#include "core/director.h"
#include "input/keypad_dispatcher.h"
#include "input/touch.h"
#include "input/touch_dispatcher.h"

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

// Fingers still down are released without an end or cancel being sent.
GLView::~GLView() {
    for (auto& kv : touches_) kv.second->release();
}

void GLView::setFrameSize(float widthPixels, float heightPixels) {
    frameSize_ = Size(widthPixels, heightPixels);
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.f || height <= 0.f) {
        log("GLView: design resolution %gx%g ignored", width, height);
        return;
    }
    designSize_ = Size(width, height);
    policy_ = policy;
    hasDesign_ = true;
    updateDesignResolution();
}

// Under FIXED_WIDTH the height passed in is replaced: a 640x1136 frame with design width 320 gives
// scale 2 and height 568. The width is never changed here, so repeated resizes do not drift.
// Without a design or a usable frame the scale is 1, which also keeps the divisions below from
// dividing by zero.
void GLView::updateDesignResolution() {
    if (!hasDesign_ || frameSize_.width <= 0.f || frameSize_.height <= 0.f) {
        scaleX_ = scaleY_ = 1.f;
        return;
    }
    switch (policy_) {
        case ResolutionPolicy::FIXED_WIDTH:
            scaleX_ = scaleY_ = frameSize_.width / designSize_.width;
            designSize_.height = frameSize_.height / scaleY_;
            break;
    }
}

Size GLView::getDesignResolutionSize() const { return hasDesign_ ? designSize_ : frameSize_; }

// With that 640x1136 frame and scale 2, pixel (100, 136) becomes (50, 568 - 68) = (50, 500).
Vec2 GLView::convertToDesign(float xPixels, float yPixels) const {
    const Size design = getDesignResolutionSize();
    return Vec2(xPixels / scaleX_, design.height - yPixels / scaleY_);
}

void GLView::handleTouchesBegin(int n, const int ids[], const float xs[], const float ys[]) {
    TouchList began;
    for (int i = 0; i < n; ++i) {
        if (touches_.count(ids[i])) continue;  // already down: the host repeated itself
        // A finger refused here has no entry in touches_, so its later moves and its end are
        // dropped as unknown.
        if (touches_.size() >= kMaxTouches) {
            log("GLView: more than %zu touches down; touch %d ignored", kMaxTouches, ids[i]);
            continue;
        }
        Touch* t = Touch::create(ids[i], convertToDesign(xs[i], ys[i]), Vec2(xs[i], ys[i]));
        // This reference belongs to touches_ and is given up in handleTouchesFinish or the
        // destructor.
        t->retain();
        touches_[ids[i]] = t;
        began.push_back(t);
    }
    if (!began.empty()) Director::getInstance()->getTouchDispatcher()->touchesBegan(began);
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

// Shared by move, end and cancel; each first updates the touch to the reported position, so
// delegates see the final point too.
void GLView::handleTouchesFinish(int n, const int ids[], const float xs[], const float ys[], Phase phase) {
    TouchList list;
    for (int i = 0; i < n; ++i) {
        auto it = touches_.find(ids[i]);
        if (it == touches_.end()) continue;  // unknown finger
        it->second->moveTo(convertToDesign(xs[i], ys[i]), Vec2(xs[i], ys[i]));
        list.push_back(it->second);
        // Erased before the dispatch, so delegates see a count of active touches without this
        // finger, and an id repeated in the same call is skipped.
        if (phase != Phase::Moved) touches_.erase(it);  // the list below keeps the reference
    }
    if (list.empty()) return;
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    switch (phase) {
        case Phase::Moved: d->touchesMoved(list); break;
        case Phase::Ended: d->touchesEnded(list); break;
        case Phase::Cancelled: d->touchesCancelled(list); break;
    }
    // The reference that touches_ held is released only now, because the delegates were still
    // using the touch.
    if (phase != Phase::Moved)
        for (Touch* t : list) t->release();
}

bool GLView::handleBackKey() { return Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked(); }

}  // namespace kit
