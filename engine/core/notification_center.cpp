#include "core/notification_center.h"

#include <algorithm>

namespace kit {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* instance = new NotificationCenter();
    return instance;
}

void NotificationCenter::addObserver(void* target, const std::string& name,
                                     NotificationCallback callback) {
    if (isObserving(target, name)) return;
    observers_.push_back({target, name, std::move(callback), false, nextId_++});
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    for (auto& o : observers_)
        if (!o.removed && o.target == target && o.name == name) o.removed = true;
    compact();
}

int NotificationCenter::removeAllObservers(void* target) {
    int n = 0;
    for (auto& o : observers_) {
        if (!o.removed && o.target == target) {
            o.removed = true;
            ++n;
        }
    }
    compact();
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* payload) {
    // Snapshot ids, not entries: a callback may add or remove observers, which can move the
    // vector; an observer removed meanwhile is skipped.
    std::vector<unsigned long long> ids;
    for (const auto& o : observers_)
        if (!o.removed && o.name == name) ids.push_back(o.id);
    if (ids.empty()) return;
    // The payload stays alive for the whole post even if an observer drops its last owner.
    if (payload) payload->retain();
    ++postDepth_;
    for (unsigned long long id : ids) {
        auto it = std::find_if(observers_.begin(), observers_.end(),
                               [id](const Observer& o) { return o.id == id; });
        if (it == observers_.end() || it->removed) continue;
        NotificationCallback cb = it->callback;  // the entry may be erased during the call
        cb(payload);
    }
    --postDepth_;
    compact();
    if (payload) payload->release();
}

bool NotificationCenter::isObserving(void* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(), [&](const Observer& o) {
        return !o.removed && o.target == target && o.name == name;
    });
}

void NotificationCenter::purge() {
    for (auto& o : observers_) o.removed = true;
    compact();
}

void NotificationCenter::compact() {
    if (postDepth_ > 0) return;
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const Observer& o) { return o.removed; }),
                     observers_.end());
}

}  // namespace kit
