#pragma once
// What receives touches. A targeted delegate gets touches one by one and claims the ones it
// wants by returning true from onTouchBegan: the claimed touch's later events come to it, and a
// swallowing delegate keeps the touch from the delegates after it. A standard delegate gets the
// touches nobody swallowed, all at once.

#include <vector>

namespace kit {

class Touch;
using TouchList = std::vector<Touch*>;

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;

    /// Targeted: a touch came down; true claims it.
    virtual bool onTouchBegan(Touch* touch) { return false; }
    /// Targeted: a claimed touch moved.
    virtual void onTouchMoved(Touch* touch) {}
    /// Targeted: a claimed touch lifted.
    virtual void onTouchEnded(Touch* touch) {}
    /// Targeted: a claimed touch was cancelled by the system.
    virtual void onTouchCancelled(Touch* touch) {}

    /// Standard: touches came down.
    virtual void onTouchesBegan(const TouchList& touches) {}
    virtual void onTouchesMoved(const TouchList& touches) {}
    virtual void onTouchesEnded(const TouchList& touches) {}
    virtual void onTouchesCancelled(const TouchList& touches) {}
};

}  // namespace kit
