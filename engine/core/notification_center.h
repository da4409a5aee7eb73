#pragma once
// Observers by name: a post calls every observer of its name with the payload object, in the
// order they began to observe. Game thread only.

#include "base/ref.h"

#include <functional>
#include <string>
#include <vector>

namespace kit {

/// Called with the posted payload (may be null).
using NotificationCallback = std::function<void(Ref* payload)>;

class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    /// target observes name; the pair (target, name) is kept once (a repeat is ignored).
    void addObserver(void* target, const std::string& name, NotificationCallback callback);
    /// target stops observing name.
    void removeObserver(void* target, const std::string& name);
    /// target stops observing every name; returns how many it observed.
    int removeAllObservers(void* target);
    /// Calls the observers of name with payload. Observers added during the post wait for the
    /// next one; observers removed during the post are not called.
    void postNotification(const std::string& name, Ref* payload = nullptr);
    /// Whether target observes name.
    bool isObserving(void* target, const std::string& name) const;
    /// Forgets every observer (tests).
    void purge();

private:
    struct Observer {
        void* target;
        std::string name;
        NotificationCallback callback;
        bool removed;
        unsigned long long id;
    };
    std::vector<Observer> observers_;
    int postDepth_ = 0;
    unsigned long long nextId_ = 1;
    void compact();
};

}  // namespace kit
