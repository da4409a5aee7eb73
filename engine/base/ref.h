#pragma once
// Reference counting shared by every engine and game object.
// A new object holds one reference; autorelease() hands that reference to the current pool,
// which the Director drains after every frame.

#include <cstdint>

namespace kit {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /// Takes one more reference.
    void retain();
    /// Drops one reference; the object is deleted when none is left.
    void release();
    /// Gives one reference to the current autorelease pool; returns this.
    Ref* autorelease();
    /// The number of references held, the pool's included.
    unsigned int getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;

private:
    unsigned int referenceCount_ = 1;
};

/// The end of every `create` factory: obj autoreleased when its init succeeded; otherwise obj is
/// released (never deleted behind a retain its init may have taken) and the factory answers null.
template <typename T>
inline T* autoreleasedOrNull(T* obj, bool initialised) {
    if (!obj) return nullptr;
    if (!initialised) {
        obj->release();
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

/// Releases p if set and clears it.
template <typename T>
inline void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

/// Retains next, releases the old value, stores next (self-assignment safe).
template <typename T>
inline void safeAssign(T*& slot, T* next) {
    if (next) next->retain();
    if (slot) slot->release();
    slot = next;
}

}  // namespace kit
