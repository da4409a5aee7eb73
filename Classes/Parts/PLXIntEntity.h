#pragma once
// One boxed int: an entry of the play field's queue of upcoming wall patterns.

#include "base/ref.h"

class PLXIntEntity : public kit::Ref {
public:
    /// An autoreleased entity holding 0.
    static PLXIntEntity* create();
    /// An autoreleased entity holding value.
    static PLXIntEntity* create(int value);

    virtual bool init(int value);
    int getValue() const { return value; }
    void setValue(int v) { value = v; }

    int value = 0;

protected:
    PLXIntEntity() = default;
};
