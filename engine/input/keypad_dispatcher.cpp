/*
 * Keeps back-key receivers as plain pointers in the order they were added and hands a press to the
 * last one alone. The list owns nothing, so a delegate has to be removed before it is destroyed.
 */
#include "input/keypad_dispatcher.h"

#include "base/ref.h"

#include <algorithm>

namespace kit {

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate) return;
    // Dropping the old entry first keeps pointers unique: with A, B registered, adding A again
    // gives B, A.
    removeDelegate(delegate);
    delegates_.push_back(delegate);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
}

void KeypadDispatcher::removeAllDelegates() { delegates_.clear(); }

bool KeypadDispatcher::hasDelegate(const KeypadDelegate* delegate) const {
    return std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
}

bool KeypadDispatcher::dispatchBackClicked() {
    if (delegates_.empty()) return false;
    KeypadDelegate* d = delegates_.back();
    // The call may remove the delegate (a scene change); keep a Ref delegate alive through it.
    Ref* ref = dynamic_cast<Ref*>(d);
    if (ref) ref->retain();
    d->keyBackClicked();
    if (ref) ref->release();
    return true;
}

}  // namespace kit
