#pragma once
// Actions that happen at once: call-backs, showing, hiding, removal.

#include "actions/action.h"

#include <functional>

namespace kit {

/// Calls a function (the game's "call-back" step of a sequence).
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> func);

protected:
    void execute() override;
    std::function<void()> func_;
};

/// Calls a function with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> func);

protected:
    void execute() override;
    std::function<void(Node*)> func_;
};

/// Makes the node visible.
class Show : public ActionInstant {
public:
    static Show* create();

protected:
    void execute() override;
};

/// Makes the node invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();

protected:
    void execute() override;
};

/// Removes the node from its parent (with cleanup by default, which also stops this action).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);

protected:
    void execute() override;
    bool cleanup_ = true;
};

}  // namespace kit
