#pragma once
// Routes touches to delegates. Targeted delegates come first, ordered by priority (lower values
// first, equal ones in the order they were added); each may claim a touch, and a swallowing one
// keeps it from the delegates after it. The moved, ended and cancelled events of a claimed touch
// go to the delegates that claimed it. Standard delegates then get the touches nobody swallowed.
//
// Delegates may be added or removed while a touch is dispatched: a removed delegate gets no
// further call from that dispatch, an added one takes part from the next event on. A delegate
// that is also a Ref is kept alive during its own call.

#include "input/touch_delegate.h"

#include <memory>
#include <vector>

namespace kit {

class TouchDispatcher {
public:
    TouchDispatcher() = default;
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    /// Adds a targeted delegate (once; a repeat only updates priority and swallowing).
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    /// Adds a standard delegate (once).
    void addStandardDelegate(TouchDelegate* delegate, int priority);
    /// Removes delegate from both kinds; its claimed touches are forgotten.
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    /// Changes the priority of delegate (it goes after the delegates that already have it).
    void setPriority(int priority, TouchDelegate* delegate);
    /// Whether delegate is registered as targeted / standard.
    bool isTargetedDelegate(const TouchDelegate* delegate) const;
    bool isStandardDelegate(const TouchDelegate* delegate) const;
    /// The priority of a targeted or standard delegate (0 when not registered).
    int getPriority(const TouchDelegate* delegate) const;

    /// While off, events are dropped (scene transitions turn dispatch off).
    void setDispatchEvents(bool enabled) { dispatchEvents_ = enabled; }
    bool isDispatchEvents() const { return dispatchEvents_; }

    /// Events from the view, touches in design points.
    void touchesBegan(const TouchList& touches);
    void touchesMoved(const TouchList& touches);
    void touchesEnded(const TouchList& touches);
    void touchesCancelled(const TouchList& touches);

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool swallows;
        bool targeted;
        bool removed;
        unsigned long long order;  // registration order, for equal priorities
        std::vector<Touch*> claimed;
    };
    void dispatch(const TouchList& touches, Phase phase);
    void add(Handler&& h);
    void insertSorted(std::vector<Handler>& list, Handler&& h);
    void compact();
    Handler* findHandler(const TouchDelegate* delegate, bool targeted);
    const Handler* findHandler(const TouchDelegate* delegate, bool targeted) const;

    std::vector<Handler> targeted_;
    std::vector<Handler> standard_;
    std::vector<Handler> pending_;  // added during a dispatch
    // Working lists of each dispatch depth (two per depth), kept so a touch costs no heap.
    std::vector<std::unique_ptr<std::vector<Touch*>>> scratch_;
    int depth_ = 0;
    bool dispatchEvents_ = true;
    unsigned long long nextOrder_ = 0;
};

}  // namespace kit
