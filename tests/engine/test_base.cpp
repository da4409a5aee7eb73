// Reference counting, the autorelease pool, the retaining Vector and Dictionary, and the
// geometry the node tree is built on.

#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/geometry.h"
#include "base/log.h"
#include "base/value.h"
#include "base/vector.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;

namespace {

// Counts its destructions so a test sees exactly when the last reference went.
class Probe : public Ref {
public:
    // The caller receives the single reference that construction gives, and it is not in a pool,
    // so each test must release it, autorelease it or pass it on.
    static Probe* make(int* deaths) { return new Probe(deaths); }
    ~Probe() override { ++*deaths_; }

private:
    explicit Probe(int* deaths) : deaths_(deaths) {}
    // Borrowed, not owned: the destructor writes through it, so the counter has to outlive the
    // probe.
    int* deaths_;
};

TEST(RefTest, RetainReleaseAndAutoreleaseCountReferences) {
    int deaths = 0;
    Probe* p = Probe::make(&deaths);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->retain();
    EXPECT_EQ(p->getReferenceCount(), 2u);
    p->release();
    EXPECT_EQ(deaths, 0);
    {
        AutoreleasePool pool;
        // This hands over the one reference left and adds none, so closing the scope takes the
        // count from 1 to 0.
        p->autorelease();
        EXPECT_TRUE(pool.contains(p));
        EXPECT_EQ(deaths, 0) << "the pool holds the reference until it drains";
    }
    EXPECT_EQ(deaths, 1);
}

// What every create factory does at its end: an initialised object goes to the pool, a failed one
// is released, so a reference its init handed out keeps it alive instead of pointing at freed memory.
TEST(RefTest, AFactoryAutoreleasesWhatInitialisedAndReleasesWhatFailed) {
    int deaths = 0;
    {
        AutoreleasePool pool;
        Probe* made = autoreleasedOrNull(Probe::make(&deaths), true);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(pool.contains(made));
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);

    EXPECT_EQ(autoreleasedOrNull(Probe::make(&deaths), false), nullptr);
    EXPECT_EQ(deaths, 2) << "nothing else held it";

    Probe* held = Probe::make(&deaths);
    // The count goes from 1 to 2 here. The failed call then takes back the creation reference, so
    // held may still be read although the factory returned null.
    held->retain();  // e.g. registered somewhere before init failed
    EXPECT_EQ(autoreleasedOrNull(held, false), nullptr);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    held->release();
    EXPECT_EQ(deaths, 3);
    // A null object must come back as null even with the success flag set. The template argument
    // is spelled out because nullptr gives the compiler no type to deduce.
    EXPECT_EQ(autoreleasedOrNull<Probe>(nullptr, true), nullptr);
}

TEST(RefTest, PoolDrainReleasesOncePerAutoreleaseAndDefersNewOnes) {
    int deaths = 0;
    AutoreleasePool pool;
    Probe* p = Probe::make(&deaths);
    // The creation reference and this one make two, which balances the two autorelease calls
    // below. The pool lists the same pointer twice, and one clear() releases it twice.
    p->retain();
    p->autorelease();
    p->autorelease();  // two references handed over
    EXPECT_EQ(pool.size(), 2u);
    pool.clear();
    EXPECT_EQ(deaths, 1);

    // An object autoreleased by a destructor during a drain waits for the next drain.
    struct Chain : Ref {
        // Carries the tail's creation reference as a raw pointer until the destructor gives it to
        // the pool.
        Probe* next;
        explicit Chain(Probe* n) : next(n) {}
        // Runs while clear() is still working, so the pool has to accept a new entry in mid-drain
        // without losing it or releasing it in the same pass.
        ~Chain() override { next->autorelease(); }
    };
    Probe* tail = Probe::make(&deaths);
    (new Chain(tail))->autorelease();
    pool.clear();
    EXPECT_EQ(deaths, 1) << "the tail went into the pool during the drain";
    EXPECT_TRUE(pool.contains(tail));
    pool.clear();
    EXPECT_EQ(deaths, 2);
}

TEST(RefTest, NestedScopedPoolsTakeObjectsInnermostFirst) {
    int deaths = 0;
    AutoreleasePool outer;
    Probe* a = Probe::make(&deaths);
    a->autorelease();
    {
        // Becomes the current pool for as long as it lives; its destructor makes outer current
        // again.
        AutoreleasePool inner;
        EXPECT_EQ(AutoreleasePool::current(), &inner);
        // The only reference goes to inner, so this probe dies at the closing brace while a, held
        // by outer, lives on. That is why deaths is 1 and not 2.
        Probe::make(&deaths)->autorelease();
        EXPECT_TRUE(outer.contains(a));
        EXPECT_EQ(inner.size(), 1u);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(AutoreleasePool::current(), &outer);
}

TEST(VectorTest, RetainsWhileHeldAndReleasesOnEveryRemovalPath) {
    int deaths = 0;
    AutoreleasePool pool;
    Probe* a = Probe::make(&deaths);
    Probe* b = Probe::make(&deaths);
    Probe* c = Probe::make(&deaths);
    // The pool keeps each creation reference for the whole test. A count of 1 therefore means the
    // vector has let go, and the pointers stay readable after removal.
    a->autorelease();
    b->autorelease();
    c->autorelease();
    {
        Vector<Probe*> v;
        v.pushBack(a);
        v.pushBack(c);
        v.insert(1, b);
        v.pushBack(nullptr);  // ignored
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v.at(0), a);
        EXPECT_EQ(v.at(1), b);
        EXPECT_EQ(v.at(2), c);
        // An index one past the end reads as null instead of running out of bounds.
        EXPECT_EQ(v.at(3), nullptr);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_TRUE(v.contains(b));
        EXPECT_EQ(v.getIndex(c), 2);
        EXPECT_EQ(v.getIndex(nullptr), -1);

        v.swap(0, 2);
        EXPECT_EQ(v.at(0), c);
        EXPECT_EQ(v.at(2), a);
        // Swapping by object looks up both positions first: c, b, a becomes b, c, a.
        v.swap(b, c);
        EXPECT_EQ(v.at(0), b);
        EXPECT_EQ(v.at(1), c);

        {
            Vector<Probe*> copy(v);
            // The three owners are the pool, v and copy.
            EXPECT_EQ(b->getReferenceCount(), 3u);
            Vector<Probe*> moved(std::move(copy));
            EXPECT_EQ(b->getReferenceCount(), 3u) << "a move takes no reference";
        }
        EXPECT_EQ(b->getReferenceCount(), 2u);

        // From here the content goes b, c, a, then b, a after this call, then just a after
        // erase(0). The replace() below releases a and retains c in the same slot.
        v.eraseObject(c);
        EXPECT_EQ(c->getReferenceCount(), 1u);
        v.erase(0);
        EXPECT_EQ(b->getReferenceCount(), 1u);
        v.erase(7);  // a bad index is ignored
        EXPECT_EQ(v.size(), 1u);
        v.replace(0, c);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(c->getReferenceCount(), 2u);
    }
    EXPECT_EQ(c->getReferenceCount(), 1u) << "destroying the vector releases its elements";
    EXPECT_EQ(deaths, 0);
    pool.clear();
    EXPECT_EQ(deaths, 3);
}

TEST(VectorTest, EraseOfTheLastOwnerDeletesAndIterationSeesOrder) {
    int deaths = 0;
    Vector<Probe*> v;
    for (int i = 0; i < 4; ++i) {
        Probe* p = Probe::make(&deaths);
        v.pushBack(p);
        p->release();  // the vector is the only owner
    }
    // This copies raw pointers and takes no references, so after the erase below one entry
    // dangles. Only the size may be read.
    std::vector<Probe*> seen(v.begin(), v.end());
    EXPECT_EQ(seen.size(), 4u);
    v.erase(1);
    EXPECT_EQ(deaths, 1);
    v.clear();
    EXPECT_EQ(deaths, 4);
}

TEST(DictionaryTest, ReplacingAndRemovingReleaseTheOldValue) {
    AutoreleasePool pool;
    int deaths = 0;
    Dictionary* d = Dictionary::create();
    Probe* first = Probe::make(&deaths);
    d->setObject(first, "k");
    // The dictionary took its own reference, so it is now the sole owner and replacing "k"
    // destroys the probe.
    first->release();
    d->setObject(Integer::create(7), "n");
    EXPECT_EQ(d->count(), 2u);
    d->setObject(String::create("x"), "k");
    EXPECT_EQ(deaths, 1) << "the replaced value was released";
    EXPECT_EQ(d->objectForKeyAs<Integer>("n")->getValue(), 7);
    EXPECT_EQ(d->objectForKeyAs<Integer>("k"), nullptr) << "wrong type reads as none";
    // Storing null removes the key instead of keeping an empty entry, which is why allKeys() lists
    // only "k".
    d->setObject(nullptr, "n");
    EXPECT_EQ(d->objectForKey("n"), nullptr);
    EXPECT_EQ(d->allKeys(), std::vector<std::string>{"k"});
}

TEST(GeometryTest, TransformsComposeAndInvert) {
    const AffineTransform t = AffineTransform::translation(10.f, -4.f);
    const AffineTransform r = AffineTransform::rotation(degreesToRadians(90.f));
    const AffineTransform s = AffineTransform::scale(2.f, 3.f);
    // Scale first, then rotate counter-clockwise, then move.
    const AffineTransform m = t.concat(r.concat(s));
    // The argument of concat() is applied first. So (1, 1) scales to (2, 3), turns to (-3, 2) and
    // moves to (7, -2).
    const Vec2 p = m.apply(Vec2(1.f, 1.f));
    EXPECT_NEAR(p.x, 10.f - 3.f, 1e-5f);
    EXPECT_NEAR(p.y, -4.f + 2.f, 1e-5f);
    const Vec2 back = m.inverted().apply(p);
    EXPECT_NEAR(back.x, 1.f, 1e-5f);
    EXPECT_NEAR(back.y, 1.f, 1e-5f);
    // A zero x scale makes the determinant 0, so there is no inverse; identity is returned in
    // place of infinities.
    EXPECT_EQ(AffineTransform::scale(0.f, 1.f).inverted(), AffineTransform::identity()) << "singular";

    // A quarter turn sends the 4 by 2 box to x from -2 to 0 and y from 0 to 4. The result is the
    // upright box around the turned corners, so width and height trade places.
    const Rect box = r.apply(Rect(0.f, 0.f, 4.f, 2.f));
    EXPECT_NEAR(box.getMinX(), -2.f, 1e-5f);
    EXPECT_NEAR(box.size.width, 2.f, 1e-5f);
    EXPECT_NEAR(box.size.height, 4.f, 1e-5f);
}

TEST(GeometryTest, RectsAndColours) {
    const Rect a(0.f, 0.f, 10.f, 10.f);
    EXPECT_TRUE(a.containsPoint(Vec2(10.f, 10.f))) << "edges count";
    EXPECT_FALSE(a.containsPoint(Vec2(10.01f, 5.f)));
    EXPECT_TRUE(a.intersectsRect(Rect(10.f, 10.f, 5.f, 5.f)));
    EXPECT_FALSE(a.intersectsRect(Rect(10.5f, 0.f, 5.f, 5.f)));
    // The union spans x from -5 to 10 and y from 0 to 22, hence a width of 15 and a height of 22.
    EXPECT_EQ(a.unionWithRect(Rect(-5.f, 2.f, 1.f, 20.f)), Rect(-5.f, 0.f, 15.f, 22.f));
    // Channels are clamped to 0..1 before scaling, so -1 gives 0 and 2 gives 255. The 0.5 becomes
    // 127.5 and rounds up to 128.
    EXPECT_EQ(Color4F(1.f, 0.5f, -1.f, 2.f).toColor4B(), Color4B(255, 128, 0, 255));
}

TEST(LogTest, CaptureSeesFormattedLines) {
    ScopedLogCapture capture;
    // The capture has to receive the line even with stderr output off. The switch outlives this
    // test, so it is turned on again right after the call.
    setLogToStderr(false);
    log("frame %d of %s", 3, "run");
    setLogToStderr(true);
    EXPECT_TRUE(capture.contains("frame 3 of run"));
}

}  // namespace
