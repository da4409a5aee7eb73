#pragma once
// A reference-counted array of objects: what a property-list array holds.

#include "base/vector.h"

namespace kit {

class Array : public Ref {
public:
    /// A new, empty, autoreleased array.
    static Array* create() {
        auto* a = new Array();
        a->autorelease();
        return a;
    }
    /// The elements, retained by the array.
    Vector<Ref*>& items() { return items_; }
    const Vector<Ref*>& items() const { return items_; }
    void addObject(Ref* obj) { items_.pushBack(obj); }
    Ref* objectAtIndex(size_t i) const { return items_.at(i); }
    size_t count() const { return items_.size(); }

private:
    Array() = default;
    Vector<Ref*> items_;
};

}  // namespace kit
