/*
 * Passes each batch of touches through the targeted list, then hands what is left to the standard
 * list. Handlers stay in place while depth_ is above 0: removal just sets a flag, and new handlers
 * queue in pending_. When the outermost dispatch ends, compact() erases the flagged ones and
 * merges the queue by priority. A claim is a retained Touch in its handler's claimed list,
 * released when the touch ends or the handler is removed. A priority change is a removal plus a
 * fresh add that carries the claims over.
 */
#include "input/touch_dispatcher.h"

#include "base/log.h"
#include "base/ref.h"
#include "input/touch.h"

#include <algorithm>

namespace kit {

namespace {
// Keeps a delegate that is also a Ref alive during its call.
struct CallGuard {
    // The cast finds a Ref base at run time, since TouchDelegate itself does not derive from Ref.
    // A delegate without one gives null and is not guarded.
    explicit CallGuard(TouchDelegate* d) : ref(dynamic_cast<Ref*>(d)) {
        if (ref) ref->retain();
    }
    ~CallGuard() {
        if (ref) ref->release();
    }
    Ref* ref;
};

// Empties the list before the first release, so nothing that runs during a release can see a
// half-released claim.
void releaseClaims(std::vector<Touch*>& claimed) {
    std::vector<Touch*> old;
    old.swap(claimed);
    for (Touch* t : old) t->release();
}
}  // namespace

TouchDispatcher::Handler* TouchDispatcher::findHandler(const TouchDelegate* delegate, bool targeted) {
    // pending_ is searched too, so a delegate added twice during one dispatch still gets one
    // handler. The returned pointer holds only until the list it points into changes.
    for (auto* list : {&targeted_, &standard_, &pending_})
        for (Handler& h : *list)
            if (!h.removed && h.delegate == delegate && h.targeted == targeted) return &h;
    return nullptr;
}

const TouchDispatcher::Handler* TouchDispatcher::findHandler(const TouchDelegate* delegate,
                                                             bool targeted) const {
    return const_cast<TouchDispatcher*>(this)->findHandler(delegate, targeted);
}

void TouchDispatcher::insertSorted(std::vector<Handler>& list, Handler&& h) {
    auto pos = std::upper_bound(list.begin(), list.end(), h, [](const Handler& a, const Handler& b) {
        // Sorting by order within a priority keeps registration order. With handlers (priority 0,
        // order 1) and (1, 2) present, a new (0, 5) lands between them.
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    });
    list.insert(pos, std::move(h));
}

void TouchDispatcher::add(Handler&& h) {
    // The number is taken now even if the handler has to wait in pending_, so the later merge
    // still sees the true order of registration.
    h.order = nextOrder_++;
    if (depth_ > 0)
        pending_.push_back(std::move(h));
    else
        insertSorted(h.targeted ? targeted_ : standard_, std::move(h));
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate) return;
    if (Handler* h = findHandler(delegate, true)) {
        // Set before setPriority(), which copies this flag into the replacement handler.
        h->swallows = swallowsTouches;
        if (h->priority != priority) setPriority(priority, delegate);
        return;
    }
    add(Handler{delegate, priority, swallowsTouches, true, false, 0, {}});
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    if (!delegate) return;
    if (Handler* h = findHandler(delegate, false)) {
        if (h->priority != priority) setPriority(priority, delegate);
        return;
    }
    add(Handler{delegate, priority, false, false, false, 0, {}});
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (!delegate) return;
    for (auto* list : {&targeted_, &standard_, &pending_})
        for (Handler& h : *list)
            if (!h.removed && h.delegate == delegate) {
                h.removed = true;
                releaseClaims(h.claimed);
            }
    compact();
}

void TouchDispatcher::removeAllDelegates() {
    for (auto* list : {&targeted_, &standard_, &pending_})
        for (Handler& h : *list) {
            h.removed = true;
            releaseClaims(h.claimed);
        }
    compact();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    for (bool targeted : {true, false}) {
        Handler* h = findHandler(delegate, targeted);
        if (!h || h->priority == priority) continue;
        // A new entry gets a fresh order from add(), which is what places it behind the delegates
        // already at this priority.
        Handler moved{h->delegate, priority, h->swallows, h->targeted, false, 0, {}};
        moved.claimed.swap(h->claimed);  // the claims go with the delegate
        // Flag the old entry before add(): outside a dispatch, add() inserts into the list h
        // points into, which can move the entries and leave h dangling.
        h->removed = true;
        add(std::move(moved));
    }
    compact();
}

bool TouchDispatcher::isTargetedDelegate(const TouchDelegate* delegate) const {
    return findHandler(delegate, true) != nullptr;
}

bool TouchDispatcher::isStandardDelegate(const TouchDelegate* delegate) const {
    return findHandler(delegate, false) != nullptr;
}

int TouchDispatcher::getPriority(const TouchDelegate* delegate) const {
    if (const Handler* h = findHandler(delegate, true)) return h->priority;
    if (const Handler* h = findHandler(delegate, false)) return h->priority;
    return 0;
}

void TouchDispatcher::compact() {
    // A running dispatch walks the lists by index, so erasing or inserting now would make it skip
    // or repeat handlers. The outermost dispatch calls this again once depth_ is back to 0.
    if (depth_ > 0) return;
    auto dead = [](const Handler& h) { return h.removed; };
    targeted_.erase(std::remove_if(targeted_.begin(), targeted_.end(), dead), targeted_.end());
    standard_.erase(std::remove_if(standard_.begin(), standard_.end(), dead), standard_.end());
    std::vector<Handler> incoming;
    incoming.swap(pending_);
    for (Handler& h : incoming)
        if (!h.removed) insertSorted(h.targeted ? targeted_ : standard_, std::move(h));
}

void TouchDispatcher::touchesBegan(const TouchList& touches) { dispatch(touches, Phase::Began); }
void TouchDispatcher::touchesMoved(const TouchList& touches) { dispatch(touches, Phase::Moved); }
void TouchDispatcher::touchesEnded(const TouchList& touches) { dispatch(touches, Phase::Ended); }
void TouchDispatcher::touchesCancelled(const TouchList& touches) { dispatch(touches, Phase::Cancelled); }

void TouchDispatcher::dispatch(const TouchList& touches, Phase phase) {
    if (touches.empty()) return;
    const bool ending = phase == Phase::Ended || phase == Phase::Cancelled;
    if (!dispatchEvents_) {
        // Nothing new starts, but a touch that ends while dispatch is off must not stay claimed:
        // its claimers learn that it was cancelled.
        if (!ending) return;
        // ending was computed from the original phase and stays true, so the claims are still
        // dropped below. Standard delegates get nothing, because their loop requires dispatch to
        // be on.
        phase = Phase::Cancelled;
    }
    // Each nesting level has its own two lists: the outermost dispatch uses slots 0 and 1, one
    // started from inside a callback uses 2 and 3. The lists are held by pointer, so growing
    // scratch_ leaves the references of outer levels valid.
    const size_t level = size_t(depth_);
    ++depth_;
    // Holds the touches until the end, whatever the callbacks release. The caller's list must not
    // change meanwhile, as the same list is walked again to release them.
    for (Touch* t : touches) t->retain();
    while (scratch_.size() < 2 * (level + 1)) scratch_.push_back(std::make_unique<std::vector<Touch*>>());
    std::vector<Touch*>& remaining = *scratch_[2 * level];
    std::vector<Touch*>& current = *scratch_[2 * level + 1];
    remaining.assign(touches.begin(), touches.end());

    // The lists do not grow during a dispatch (additions wait in pending_), so indices stay valid.
    for (size_t i = 0; i < targeted_.size() && !remaining.empty(); ++i) {
        // A copy is walked because swallowing a touch erases it from remaining inside the loop.
        current.assign(remaining.begin(), remaining.end());
        for (Touch* t : current) {
            if (targeted_[i].removed) break;
            TouchDelegate* d = targeted_[i].delegate;
            bool claimed = false;
            if (phase == Phase::Began) {
                // An earlier callback may have turned dispatch off; from then on no further
                // targeted delegate is offered a new touch.
                if (!dispatchEvents_) break;
                CallGuard guard(d);
                claimed = d->onTouchBegan(t);
                // A delegate that removed itself during the call gets no claim, since its claims
                // have already been released. The touch can still be swallowed below.
                if (claimed && !targeted_[i].removed) {
                    t->retain();
                    targeted_[i].claimed.push_back(t);
                }
            } else {
                auto& claims = targeted_[i].claimed;
                auto it = std::find(claims.begin(), claims.end(), t);
                if (it == claims.end()) continue;
                claimed = true;
                if (ending) {
                    // Dropped before the callback, so a removal or nested dispatch from inside it
                    // cannot release the same claim twice. The iterator must not be used after the
                    // callback either, as claims may have changed.
                    claims.erase(it);
                    t->release();  // still held by this dispatch
                }
                CallGuard guard(d);
                if (phase == Phase::Moved)
                    d->onTouchMoved(t);
                else if (phase == Phase::Ended)
                    d->onTouchEnded(t);
                else
                    d->onTouchCancelled(t);
            }
            // Read through the index rather than the delegate, which may be gone once its guard
            // has been released.
            if (claimed && targeted_[i].swallows)
                remaining.erase(std::remove(remaining.begin(), remaining.end(), t), remaining.end());
        }
    }

    // Checked again here because a targeted callback may have switched dispatch off during this
    // event.
    if (!remaining.empty() && dispatchEvents_) {
        for (size_t i = 0; i < standard_.size(); ++i) {
            if (standard_[i].removed) continue;
            TouchDelegate* d = standard_[i].delegate;
            CallGuard guard(d);
            switch (phase) {
                case Phase::Began: d->onTouchesBegan(remaining); break;
                case Phase::Moved: d->onTouchesMoved(remaining); break;
                case Phase::Ended: d->onTouchesEnded(remaining); break;
                case Phase::Cancelled: d->onTouchesCancelled(remaining); break;
            }
        }
    }

    // Lowered before compact(), which does nothing while depth_ is above 0. After a nested
    // dispatch it is still above 0, so the cleanup waits for the outer one.
    --depth_;
    compact();
    for (Touch* t : touches) t->release();
}

}  // namespace kit
