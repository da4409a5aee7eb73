// The notification centre: posting with a payload, and observers that change the list while a
// post runs.

#include "base/autorelease_pool.h"
#include "base/value.h"
#include "core/notification_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

namespace {

class NotificationTest : public ::testing::Test {
protected:
    // The centre is one shared instance and the callbacks refer to this test's members, so no
    // observer may stay for the next test.
    void TearDown() override { center()->purge(); }
    NotificationCenter* center() { return NotificationCenter::getInstance(); }
    std::vector<std::string> log_;
    int a_ = 0, b_ = 0, c_ = 0;  // their addresses are the observers
};

TEST_F(NotificationTest, ObserversGetThePayloadInTheOrderTheyBeganToObserve) {
    // The payload from String::create is autoreleased and goes when this pool does.
    AutoreleasePool pool;
    center()->addObserver(&a_, "n", [&](Ref* p) { log_.push_back("a" + static_cast<String*>(p)->getString()); });
    center()->addObserver(&b_, "n", [&](Ref* p) { log_.push_back("b" + static_cast<String*>(p)->getString()); });
    center()->addObserver(&b_, "n", [&](Ref*) { log_.push_back("twice"); });  // the pair is kept once
    center()->addObserver(&c_, "other", [&](Ref*) { log_.push_back("c"); });
    center()->postNotification("n", String::create("!"));
    EXPECT_EQ(log_, (std::vector<std::string>{"a!", "b!"}));
    center()->removeObserver(&a_, "n");
    EXPECT_FALSE(center()->isObserving(&a_, "n"));
    // One, because the second add for this pair was ignored.
    EXPECT_EQ(center()->removeAllObservers(&b_), 1);
    log_.clear();
    center()->postNotification("n");
    EXPECT_TRUE(log_.empty());
}

TEST_F(NotificationTest, RemovingSelfOrAnotherDuringAPostIsSafe) {
    center()->addObserver(&a_, "n", [&](Ref*) {
        log_.push_back("a");
        center()->removeObserver(&a_, "n");   // itself
        center()->removeAllObservers(&b_);    // one not yet called
    });
    center()->addObserver(&b_, "n", [&](Ref*) { log_.push_back("b"); });
    center()->addObserver(&c_, "n", [&](Ref*) {
        log_.push_back("c");
        // On the second post a has already joined again, so this add is a duplicate and changes
        // nothing: c runs, then a2, in the order they joined.
        center()->addObserver(&a_, "n", [&](Ref*) { log_.push_back("a2"); });  // joins next time
    });
    center()->postNotification("n");
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "c"}));
    log_.clear();
    center()->postNotification("n");
    EXPECT_EQ(log_, (std::vector<std::string>{"c", "a2"}));
}

TEST_F(NotificationTest, ThePayloadLivesThroughThePostEvenIfAnObserverDropsIt) {
    struct Payload : Ref {
        int* deaths;
        // The count lives outside the object, so it can be read after the payload is gone.
        ~Payload() override { ++*deaths; }
    };
    int deaths = 0;
    // Starts with one reference and is not autoreleased, so the first observer's release would
    // delete it if the post held none of its own.
    auto* payload = new Payload();
    payload->deaths = &deaths;
    center()->addObserver(&a_, "n", [&](Ref* p) { p->release(); });  // drops the only reference
    center()->addObserver(&b_, "n", [&](Ref* p) { log_.push_back(deaths == 0 && p == payload ? "alive" : "dead"); });
    center()->postNotification("n", payload);
    EXPECT_EQ(log_, (std::vector<std::string>{"alive"}));
    // The post's own reference is the last one; it is gone by the time postNotification returns,
    // and the destructor has run exactly once.
    EXPECT_EQ(deaths, 1);
}

}  // namespace
