#include "base/ref.h"

#include "base/autorelease_pool.h"
#include "base/log.h"

#include <algorithm>
#include <mutex>

namespace kit {

Ref::~Ref() = default;

void Ref::retain() {
    KIT_ASSERT(referenceCount_ > 0, "retain of a released object");
    ++referenceCount_;
}

void Ref::release() {
    KIT_ASSERT(referenceCount_ > 0, "release of a released object");
    if (referenceCount_ == 0) return;  // release builds: better a leak than a double free
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current()->addObject(this);
    return this;
}

namespace {
// Pools are used on the game thread only; the stack is per thread so host threads that build
// payload objects cannot push into the game's frame pool.
thread_local std::vector<AutoreleasePool*> t_pools;
}  // namespace

AutoreleasePool* AutoreleasePool::frame() {
    // Lives for the thread's life; never on the scoped stack.
    static thread_local AutoreleasePool* framePool = new AutoreleasePool(true);
    return framePool;
}

AutoreleasePool* AutoreleasePool::current() {
    return t_pools.empty() ? frame() : t_pools.back();
}

AutoreleasePool::AutoreleasePool(bool frame) : frame_(frame) {
    if (!frame_) t_pools.push_back(this);
}

AutoreleasePool::AutoreleasePool() : AutoreleasePool(false) {}

AutoreleasePool::~AutoreleasePool() {
    clear();
    auto it = std::find(t_pools.begin(), t_pools.end(), this);
    if (it != t_pools.end()) t_pools.erase(it);
}

void AutoreleasePool::addObject(Ref* obj) {
    if (obj) objects_.push_back(obj);
}

void AutoreleasePool::clear() {
    std::vector<Ref*> draining;
    draining.swap(objects_);
    objects_.swap(spare_);  // empty, with the capacity of an earlier drain
    for (Ref* obj : draining) obj->release();
    draining.clear();
    if (draining.capacity() > spare_.capacity()) spare_.swap(draining);
}

bool AutoreleasePool::contains(const Ref* obj) const {
    return std::find(objects_.begin(), objects_.end(), obj) != objects_.end();
}

}  // namespace kit
