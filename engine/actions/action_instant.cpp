/*
 * Actions that do all their work in a single execute call, which the base class triggers once per
 * start. Those that act on a node skip the work when target_ is null.
 */
#include "actions/action_instant.h"

#include "nodes/node.h"

namespace kit {

namespace {
template <typename T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}
}  // namespace

CallFunc* CallFunc::create(std::function<void()> func) {
    auto* a = new CallFunc();
    a->func_ = std::move(func);
    return autoreleased(a);
}

void CallFunc::execute() {
    // Keep the function alive even if the call releases this action.
    retain();
    if (func_) {
        // The local copy keeps the running callable independent of the member during the call.
        auto f = func_;
        f();
    }
    release();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> func) {
    auto* a = new CallFuncN();
    a->func_ = std::move(func);
    return autoreleased(a);
}

void CallFuncN::execute() {
    retain();
    if (func_ && target_) {
        auto f = func_;
        f(target_);
    }
    release();
}

Show* Show::create() { return autoreleased(new Show()); }
void Show::execute() {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::execute() {
    if (target_) target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return autoreleased(a);
}

void RemoveSelf::execute() {
    // Nothing may use target_ after this call, since removal with cleanup can stop this action and
    // clear it.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace kit
