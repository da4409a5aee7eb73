#pragma once
// A screen-sized node that can take touches and the back key. It ignores its anchor for
// position. With touches enabled it registers with the TouchDispatcher while on the stage: all at
// once as a standard delegate (the default), or one by one as a targeted delegate with its
// priority and swallowing. With the keypad enabled it gets the back key while on the stage.

#include "input/keypad_delegate.h"
#include "input/touch_delegate.h"
#include "nodes/node.h"

namespace kit {

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    enum class TouchMode { AllAtOnce, OneByOne };

    /// A new layer the size of the window; autoreleased.
    static Layer* create();
    bool init() override;
    ~Layer() override;

    /// Whether the layer takes touches while on the stage.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    /// All at once (standard delegate) or one by one (targeted delegate).
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    /// The touch priority (lower values see touches first).
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    /// One by one: whether touches the layer claims are kept from lower delegates (default true).
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallowsTouches_; }
    /// Whether the layer gets the back key while on the stage.
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    /// Registers the layer as its touch mode says (override to register otherwise).
    virtual void registerWithTouchDispatcher();

    void onEnter() override;
    void onExit() override;

protected:
    Layer();
    void unregisterTouches();

    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool swallowsTouches_ = true;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
};

}  // namespace kit
