#pragma once
// What receives the back key.

namespace kit {

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    /// The back key was pressed.
    virtual void keyBackClicked() {}
};

}  // namespace kit
