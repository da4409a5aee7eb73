#pragma once
// Text keys to retained objects: what a property-list dict holds. Keys iterate in sorted order.

#include "base/ref.h"

#include <map>
#include <string>
#include <vector>

namespace kit {

class Dictionary : public Ref {
public:
    /// A new, empty, autoreleased dictionary.
    static Dictionary* create();
    ~Dictionary() override;

    /// Stores obj (retained) under key, releasing what was there. A null obj removes the key.
    void setObject(Ref* obj, const std::string& key);
    /// The object under key, or null.
    Ref* objectForKey(const std::string& key) const;
    /// The object under key if it is a T, else null.
    template <typename T>
    T* objectForKeyAs(const std::string& key) const { return dynamic_cast<T*>(objectForKey(key)); }
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();
    /// The keys in sorted order.
    std::vector<std::string> allKeys() const;
    size_t count() const { return items_.size(); }
    const std::map<std::string, Ref*>& items() const { return items_; }

private:
    Dictionary() = default;
    std::map<std::string, Ref*> items_;
};

}  // namespace kit
