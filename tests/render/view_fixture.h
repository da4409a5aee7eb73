#pragma once
// What the view tests share: recorders of touches and back keys, and a fixture that leaves the
// Director without a view and its dispatchers empty.
#include "base/autorelease_pool.h"
#include "core/director.h"
#include "input/keypad_dispatcher.h"
#include "input/touch.h"
#include "input/touch_dispatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kit {

struct RecordingTouches : TouchDelegate {
    std::vector<std::string> events;
    bool onTouchBegan(Touch* t) override { return record("began", t), true; }
    void onTouchMoved(Touch* t) override { record("moved", t); }
    void onTouchEnded(Touch* t) override { record("ended", t); }
    void onTouchCancelled(Touch* t) override { record("cancelled", t); }
    void record(const char* what, Touch* t) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s %d (%.0f,%.0f)", what, t->getID(), t->getLocation().x, t->getLocation().y);
        events.push_back(buf);
    }
};

struct RecordingBack : KeypadDelegate {
    int backs = 0;
    void keyBackClicked() override { ++backs; }
};

class ViewTest : public ::testing::Test {
protected:
    void TearDown() override {
        Director::getInstance()->getTouchDispatcher()->removeAllDelegates();
        Director::getInstance()->getKeypadDispatcher()->removeAllDelegates();
        Director::getInstance()->setOpenGLView(nullptr);
    }
    AutoreleasePool pool;
};

}  // namespace kit
