#pragma once
// Objects given to the pool are released once when it is drained (after every frame).

#include <cstddef>
#include <vector>

namespace kit {

class Ref;

class AutoreleasePool {
public:
    /// The pool that autorelease() feeds: the innermost one pushed, else the frame pool.
    static AutoreleasePool* current();
    /// This thread's frame pool, drained by the Director after every frame.
    static AutoreleasePool* frame();

    AutoreleasePool();   ///< Pushes itself as the current pool (scoped pools for tests and tools).
    ~AutoreleasePool();  ///< Drains and pops itself.
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    /// Takes over one reference of obj.
    void addObject(Ref* obj);
    /// Releases every object once. Objects autoreleased while draining wait for the next drain.
    void clear();
    /// Whether obj waits in this pool.
    bool contains(const Ref* obj) const;
    /// The number of references waiting.
    size_t size() const { return objects_.size(); }

private:
    explicit AutoreleasePool(bool frame);
    std::vector<Ref*> objects_;
    std::vector<Ref*> spare_;  // capacity reused by clear(), so a steady frame does not allocate
    bool frame_ = false;
};

}  // namespace kit
