#pragma once
// Routes the back key to the delegate added last (the screen that came on the stage last).
// Delegates may be added or removed from inside the call.

#include "input/keypad_delegate.h"

#include <cstddef>
#include <vector>

namespace kit {

class KeypadDispatcher {
public:
    KeypadDispatcher() = default;
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    /// Adds delegate (once; adding it again makes it the newest).
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    /// Whether delegate is registered.
    bool hasDelegate(const KeypadDelegate* delegate) const;
    /// The number of registered delegates.
    size_t getDelegateCount() const { return delegates_.size(); }

    /// Gives the back key to the newest delegate; false when there is none.
    bool dispatchBackClicked();

private:
    std::vector<KeypadDelegate*> delegates_;
};

}  // namespace kit
