/*
 * Keeps one reference for each stored entry: setObject takes it, and replacing, removing or
 * destroying the dictionary gives it back.
 */
#include "base/dictionary.h"

namespace kit {

Dictionary* Dictionary::create() {
    auto* d = new Dictionary();
    d->autorelease();
    return d;
}

Dictionary::~Dictionary() { removeAllObjects(); }

void Dictionary::setObject(Ref* obj, const std::string& key) {
    if (!obj) {
        removeObjectForKey(key);
        return;
    }
    // Retained before the old object is released: storing the same object again could otherwise
    // drop its last reference.
    obj->retain();
    auto it = items_.find(key);
    if (it != items_.end()) {
        Ref* old = it->second;
        it->second = obj;
        old->release();
    } else {
        items_.emplace(key, obj);
    }
}

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : it->second;
}

void Dictionary::removeObjectForKey(const std::string& key) {
    auto it = items_.find(key);
    if (it == items_.end()) return;
    Ref* old = it->second;
    // Erased before the release, so the map never holds a pointer to an object that may be gone.
    items_.erase(it);
    old->release();
}

void Dictionary::removeAllObjects() {
    std::map<std::string, Ref*> old;
    // The map is already empty when the releases run, so code triggered by them sees no stale
    // entries.
    old.swap(items_);
    for (auto& kv : old) kv.second->release();
}

std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(items_.size());
    for (const auto& kv : items_) keys.push_back(kv.first);
    return keys;
}

}  // namespace kit
