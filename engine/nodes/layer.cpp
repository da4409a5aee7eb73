/*
 * Keeps a layer's dispatcher registrations in step with its settings and its time on the stage.
 * The setters store a value and touch the dispatchers only while the layer is running; otherwise
 * onEnter applies the stored settings. onExit removes the registrations but keeps the flags, so a
 * layer that enters again registers again.
 */
#include "nodes/layer.h"

#include "core/director.h"
#include "input/keypad_dispatcher.h"
#include "input/touch_dispatcher.h"

namespace kit {

namespace {
TouchDispatcher* touchDispatcher() { return Director::getInstance()->getTouchDispatcher(); }
KeypadDispatcher* keypadDispatcher() { return Director::getInstance()->getKeypadDispatcher(); }
}  // namespace

Layer::Layer() {
    ignoreAnchor_ = true;
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

Layer::~Layer() {
    // Both removals run whatever the flags say, so neither dispatcher is left with a pointer to a
    // destroyed layer.
    touchDispatcher()->removeDelegate(this);
    keypadDispatcher()->removeDelegate(this);
}

Layer* Layer::create() {
    auto* l = new Layer();
    return autoreleasedOrNull(l, l->init());
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// Mode, priority and swallowing reach the dispatcher only as this call is made, which is why their
// setters remove the layer and register it again.
void Layer::registerWithTouchDispatcher() {
    if (touchMode_ == TouchMode::OneByOne)
        touchDispatcher()->addTargetedDelegate(this, touchPriority_, swallowsTouches_);
    else
        touchDispatcher()->addStandardDelegate(this, touchPriority_);
}

void Layer::unregisterTouches() { touchDispatcher()->removeDelegate(this); }

void Layer::setTouchEnabled(bool enabled) {
    // An unchanged value returns early, so enabling twice does not register the layer twice.
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        unregisterTouches();
}

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    // The old registration goes first, or the layer would be registered in both modes.
    if (touchEnabled_ && isRunning()) {
        unregisterTouches();
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    if (touchEnabled_ && isRunning()) {
        unregisterTouches();
        registerWithTouchDispatcher();
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallowsTouches_ == swallows) return;
    swallowsTouches_ = swallows;
    if (touchEnabled_ && isRunning()) {
        unregisterTouches();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled)
        keypadDispatcher()->addDelegate(this);
    else
        keypadDispatcher()->removeDelegate(this);
}

void Layer::onEnter() {
    // The layer registers before its children, so at equal priority it sees touches first.
    if (touchEnabled_) registerWithTouchDispatcher();
    if (keypadEnabled_) keypadDispatcher()->addDelegate(this);
    Node::onEnter();
}

void Layer::onExit() {
    // Registrations end before the base class and the children leave the stage.
    if (touchEnabled_) unregisterTouches();
    if (keypadEnabled_) keypadDispatcher()->removeDelegate(this);
    Node::onExit();
}

}  // namespace kit
