// The skeleton node: loading through the shared cache, units, animation control, time, the
// scheduler, drawing, and refusing broken files.

#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/director.h"
#include "core/scheduler.h"
#include "nodes/scene.h"
#include "platform/file_utils.h"
#include "render/renderer.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"
#include "skeleton/skeleton_animation.h"
#include "skeleton/skeleton_data_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <fstream>
#include <sys/stat.h>

using namespace kit;

namespace {

const std::string kData = std::string(SKYHOP_TEST_SOURCE_DIR) + "/data/";
const std::string kJson = kData + "stick.json";
const std::string kAtlas = kData + "stick.atlas";
constexpr float kFrame = 1.f / 60.f;

// Starts each test with an empty skeleton cache and 2 pixels per point. The order matters for
// anyone adding to it: the factor is set before a skeleton is read, because lengths are turned
// into points during the read and stay that way in the cached data.
class SkeletonNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->purge();
        Director::getInstance()->setContentScaleFactor(2.f);
        SkeletonDataCache::getInstance()->purge();
    }
    // The Director goes first so that the running scene is let go before the caches that served it
    // are emptied.
    void TearDown() override {
        Director::getInstance()->purge();
        SkeletonDataCache::getInstance()->purge();
        TextureCache::getInstance()->purge();
    }
    // ASSERT macros return without a value and cannot be used in a function that returns one, so
    // this only records the failure. Callers assert the pointer again before they use it.
    SkeletonAnimation* stick(float scale = 1.f) {
        SkeletonAnimation* node = SkeletonAnimation::create(kJson, kAtlas, scale);
        EXPECT_NE(node, nullptr);
        return node;
    }
    AutoreleasePool pool;
};

// The node is not const here, so these helpers get the skeleton that may be changed: a stale pose
// is computed first, and the call counts as a new pose version even though the helper merely
// reads. Tests that watch the version use a const reference instead.
float rotationOf(SkeletonAnimation* node, const char* bone) { return node->getSkeleton().findBone(bone)->rotation; }
Vec2 worldOf(SkeletonAnimation* node, const char* bone) {
    return node->getSkeleton().findBone(bone)->getWorldPosition();
}

}  // namespace

// The cached data is identified by the file pair together with the load scale, while an atlas is
// shared across scales. Sharing is checked by comparing addresses, not contents.
TEST_F(SkeletonNodeTest, FilesAreReadOncePerPairAndScaleInPointsOfTheContentScale) {
    SkeletonAnimation* a = stick();
    SkeletonAnimation* b = stick();
    ASSERT_TRUE(a && b);
    // One read, shared: both nodes see the same data and one atlas page.
    EXPECT_EQ(&a->getSkeletonData(), &b->getSkeletonData());
    EXPECT_EQ(SkeletonDataCache::getInstance()->getSkeletonDataCount(), 1u);
    EXPECT_EQ(SkeletonDataCache::getInstance()->getAtlasCount(), 1u);
    ASSERT_NE(a->getSkeletonData().getTexture(), nullptr);
    EXPECT_EQ(a->getSkeletonData().getTexture()->getPixelsWide(), 16);

    // 24 hd pixels at load scale 1 are 12 points; the hand is 24 + 24 pixels out.
    EXPECT_FLOAT_EQ(a->getSkeletonData().bones[1].x, 12.f);
    // 48 pixels at 2 pixels per point make 24 points, and the arm lies along x in the setup pose.
    EXPECT_TRUE(worldOf(a, "hand").fuzzyEquals(Vec2(24, 0), 1e-4f));
    EXPECT_FLOAT_EQ(a->getSkeletonData().slots[0].attachments[0].width, 16.f);

    // Another load scale is other data (same atlas).
    SkeletonAnimation* big = stick(2.f);
    ASSERT_TRUE(big);
    EXPECT_NE(&big->getSkeletonData(), &a->getSkeletonData());
    // Load scale 2 cancels the content scale: 48 pixels x 2 / 2 = 48 points.
    EXPECT_TRUE(worldOf(big, "hand").fuzzyEquals(Vec2(48, 0), 1e-4f));
    EXPECT_EQ(SkeletonDataCache::getInstance()->getSkeletonDataCount(), 2u);
    EXPECT_EQ(SkeletonDataCache::getInstance()->getAtlasCount(), 1u);

    // Nodes keep their data when the cache forgets it.
    SkeletonDataCache::getInstance()->purge();
    EXPECT_FLOAT_EQ(a->getSkeletonData().bones[1].x, 12.f);
    SkeletonAnimation* c = stick();
    ASSERT_TRUE(c);
    // Node a still holds the old data, so its memory cannot have been reused for the new read and
    // different addresses do prove a second read.
    EXPECT_NE(&c->getSkeletonData(), &a->getSkeletonData());
}

// A refused setAnimation must leave the track's name and time as they were, both for an unknown
// name and for a track index out of range.
TEST_F(SkeletonNodeTest, AMissingAnimationLogsAndKeepsTheCurrentOne) {
    SkeletonAnimation* node = stick();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getCurrentAnimationName(), "");
    ASSERT_TRUE(node->setAnimation(0, "wave", true));
    node->update(0.25f);
    ScopedLogCapture log;
    EXPECT_FALSE(node->setAnimation(0, "fly", false));
    EXPECT_TRUE(log.contains("no animation \"fly\" in " + kJson)) << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_EQ(node->getCurrentAnimationName(), "wave");
    EXPECT_FLOAT_EQ(node->getTrackTime(), 0.25f);  // not restarted either
    // Tracks run from 0 to kMaxTracks - 1, so this is the first index that does not exist. Asking
    // for the name on it gives an empty string.
    EXPECT_FALSE(node->setAnimation(AnimationState::kMaxTracks, "wave", true));
    EXPECT_TRUE(log.contains("no track"));
    EXPECT_EQ(node->getCurrentAnimationName(AnimationState::kMaxTracks), "");
}

// Setting an animation and posing it are separate steps: the track changes at once, the bones when
// an update has run.
TEST_F(SkeletonNodeTest, UpdateByZeroShowsTheFirstPoseAtOnce) {
    SkeletonAnimation* node = stick();
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->setAnimation(0, "raise", false));
    // Setting alone leaves the pose for the next update...
    EXPECT_FLOAT_EQ(rotationOf(node, "arm"), 0.f);
    node->update(0.f);
    // ... and update(0) shows the animation's first keys without moving on.
    EXPECT_FLOAT_EQ(node->getTrackTime(), 0.f);
    EXPECT_FLOAT_EQ(rotationOf(node, "arm"), 30.f);
    EXPECT_FLOAT_EQ(node->getSkeleton().findSlot("tip")->color.a, 0.f);
    // The world transforms followed: the hand is 12 points out along the arm turned 30 degrees.
    const float r = degreesToRadians(30.f);
    // The arm's origin is 12 points from the root and the hand another 12 along the turned arm: 12
    // + 12 x 0.866 = 22.39 across and 12 x 0.5 = 6 up.
    EXPECT_TRUE(worldOf(node, "hand").fuzzyEquals(Vec2(12.f + 12.f * std::cos(r), 12.f * std::sin(r)), 1e-4f));
}

TEST_F(SkeletonNodeTest, TimeScaleMultipliesEveryUpdate) {
    SkeletonAnimation* node = stick();
    ASSERT_TRUE(node);
    EXPECT_FLOAT_EQ(node->getTimeScale(), 1.f);
    node->setAnimation(0, "raise", false);
    node->setTimeScale(2.f);
    // 0.25 s at double speed is 0.5 s of track time, halfway through the arm's turn from 30 to 60
    // degrees, hence 45.
    node->update(0.25f);
    EXPECT_FLOAT_EQ(node->getTrackTime(), 0.5f);
    EXPECT_FLOAT_EQ(rotationOf(node, "arm"), 45.f);

    ScopedLogCapture log;
    // Negative and NaN scales are refused with one log line each and the earlier 2 stays. Zero is
    // a valid scale and stops the track.
    node->setTimeScale(-1.f);
    node->setTimeScale(std::nanf(""));
    EXPECT_FLOAT_EQ(node->getTimeScale(), 2.f);
    EXPECT_EQ(log.lines().size(), 2u);

    node->setTimeScale(0.f);  // frozen
    node->update(1.f);
    EXPECT_FLOAT_EQ(node->getTrackTime(), 0.5f);
}

// Runs a clip played once next to a looping one for the same frames, driven by the Director and
// not by direct updates, to compare how each treats time beyond its end.
TEST_F(SkeletonNodeTest, OnceHoldsItsLastPoseAndLoopsWrapFrameByFrame) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    SkeletonAnimation* once = stick();
    SkeletonAnimation* loop = stick();
    ASSERT_TRUE(once && loop);
    scene->addChild(once);
    scene->addChild(loop);
    once->setAnimation(0, "raise", false);
    loop->setAnimation(0, "wave", true);
    for (int i = 0; i < 90; ++i) Director::getInstance()->mainLoop();  // 1.5 s or just under
    // After about 1.5 s the 1 s loop has wrapped exactly once, so one duration is added back to
    // get the time that passed. Changing the number of frames to 2 s or more would need another
    // term.
    const float elapsed = loop->getTrackTime() + 1.f;                  // wave lasts 1 s
    EXPECT_NEAR(elapsed, 90 * kFrame, 2 * kFrame);

    EXPECT_TRUE(once->isAnimationComplete());
    EXPECT_FLOAT_EQ(once->getTrackTime(), 1.f);
    EXPECT_FLOAT_EQ(rotationOf(once, "arm"), 60.f);
    // root translated by (8, 16) hd pixels = (4, 8) points; the tip shows "red" fully opaque.
    EXPECT_TRUE(worldOf(once, "root").fuzzyEquals(Vec2(4, 8), 1e-4f));
    EXPECT_EQ(once->getSkeleton().findSlot("tip")->getAttachment()->name, "red");
    EXPECT_FLOAT_EQ(once->getSkeleton().findSlot("tip")->color.a, 1.f);

    EXPECT_FALSE(loop->isAnimationComplete());
    const float t = loop->getTrackTime();
    // "wave" lifts the arm evenly from 0 to 90 degrees in the first half second and lowers it
    // again in the second: 45 degrees at 0.25 s and again at 0.75 s. The expected angle is taken
    // from the track's own time, so small differences in the frame clock do not matter.
    const float expected = t <= 0.5f ? 180.f * t : 180.f * (1.f - t);
    EXPECT_NEAR(rotationOf(loop, "arm"), expected, 1e-3f);
}

// The scheduler moves a node's animation while the node is on the running scene and not paused.
// Time spent off stage or paused is lost, not caught up later.
TEST_F(SkeletonNodeTest, PausingTheNodesSchedulerStopsItsAnimation) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    SkeletonAnimation* node = stick();
    ASSERT_TRUE(node);
    node->setAnimation(0, "wave", true);

    // Off the stage nothing moves.
    for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop();
    EXPECT_FLOAT_EQ(node->getTrackTime(), 0.f);

    scene->addChild(node);
    for (int i = 0; i < 6; ++i) Director::getInstance()->mainLoop();
    const float running = node->getTrackTime();
    EXPECT_NEAR(running, 6 * kFrame, 1e-4f);

    node->pauseSchedulerAndActions();
    for (int i = 0; i < 6; ++i) Director::getInstance()->mainLoop();
    EXPECT_FLOAT_EQ(node->getTrackTime(), running);
    const float heldRotation = rotationOf(node, "arm");

    node->resumeSchedulerAndActions();
    for (int i = 0; i < 6; ++i) Director::getInstance()->mainLoop();
    // 18 frames ran since the node was added, but the 6 paused ones do not count.
    EXPECT_NEAR(node->getTrackTime(), 12 * kFrame, 1e-4f);
    // The time is now about 0.2 s, still in the rising half of "wave", so the angle grows from 18
    // to 36 degrees. With more than 30 running frames the arm would be on its way down and the
    // comparison would lose its meaning.
    EXPECT_GT(rotationOf(node, "arm"), heldRotation);
}

// Counts what reaches the renderer. Both slots use the same atlas page, so their two quads fit in
// one draw call.
TEST_F(SkeletonNodeTest, DrawsVisibleSlotsAsOneBatch) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    SkeletonAnimation* node = stick();
    ASSERT_TRUE(node);
    scene->addChild(node);
    Director::getInstance()->mainLoop();
    Renderer::FrameStats s = Renderer::getInstance()->getFrameStats();
    EXPECT_EQ(s.drawCalls, 1u);
    EXPECT_EQ(s.quads, 2u);

    // At the start of "raise" the tip is fully transparent: only the body is drawn.
    node->setAnimation(0, "raise", false);
    node->update(0.f);
    // Without the pause the main loop would move "raise" past its first key, the tip would get
    // some opacity and a second quad would appear.
    node->pauseSchedulerAndActions();
    Director::getInstance()->mainLoop();
    EXPECT_EQ(Renderer::getInstance()->getFrameStats().quads, 1u);

    // A transparent or hidden node draws nothing.
    node->setOpacity(0);
    Director::getInstance()->mainLoop();
    EXPECT_EQ(Renderer::getInstance()->getFrameStats().quads, 0u);
    // Opacity is restored before hiding, so that the zero count below can come from visibility
    // alone.
    node->setOpacity(255);
    node->setVisible(false);
    Director::getInstance()->mainLoop();
    EXPECT_EQ(Renderer::getInstance()->getFrameStats().quads, 0u);
}

// A looping node moves on and off the screen while its track keeps running. Posing is put off
// until a draw or a caller needs the result, and the late pose must equal one reached directly.
TEST_F(SkeletonNodeTest, OffScreenItKeepsItsTimeAndIsPosedWhenSeenAgain) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    SkeletonAnimation* node = stick();
    SkeletonAnimation* twin = stick();  // never drawn: posed when looked at
    ASSERT_TRUE(node && twin);
    scene->addChild(node);
    node->setAnimation(0, "raise", true);
    twin->setAnimation(0, "raise", true);
    const Size win = Director::getInstance()->getWinSize();
    const Vec2 middle(win.width / 2.f, win.height / 2.f);
    Renderer* r = Renderer::getInstance();

    node->setPosition(middle);
    Director::getInstance()->mainLoop();
    EXPECT_TRUE(node->isPosed());
    // One frame has passed, so the tip is no longer fully transparent and both slots are drawn.
    EXPECT_EQ(r->getFrameStats().quads, 2u);

    // Just beyond the left edge: time goes on, no pose is computed, nothing is submitted.
    ASSERT_GT(node->getReach(), 0.f);
    // The reach is a radius around the node's origin. With the origin at -reach - 0.5, the nearest
    // point the skeleton could touch is half a point left of the screen.
    node->setPosition(Vec2(-node->getReach() - 0.5f, middle.y));
    node->setRotation(30.f);  // turning it changes no reach
    for (int i = 0; i < 40; ++i) {
        Director::getInstance()->mainLoop();
        EXPECT_FALSE(node->isPosed()) << "frame " << i;
        EXPECT_EQ(r->getFrameStats().quads, 0u);
    }
    // One frame in the middle plus 40 off screen: the time advanced although no pose was computed.
    EXPECT_NEAR(node->getTrackTime(), 41 * kFrame, 1e-4f);

    // Back (at the edge, partly on screen): the pose its time gives, the same as the twin's.
    node->setPosition(Vec2(-4.f, middle.y));
    Director::getInstance()->mainLoop();
    EXPECT_TRUE(node->isPosed());
    EXPECT_EQ(r->getFrameStats().quads, 2u);
    // The twin is not on the scene, so its track still stands at 0 and one step brings it to the
    // node's time, 42 frames or 0.7 s. That is below the 1 s length, so no wrap is involved.
    twin->update(node->getTrackTime());
    const Skeleton& seen = node->getSkeleton();
    const Skeleton& direct = twin->getSkeleton();
    for (size_t i = 0; i < seen.getBones().size(); ++i) {
        const AffineTransform& a = seen.getBones()[i].world;
        const AffineTransform& b = direct.getBones()[i].world;
        for (auto [x, y] : {std::pair{a.a, b.a}, {a.b, b.b}, {a.c, b.c}, {a.d, b.d}, {a.tx, b.tx}, {a.ty, b.ty}})
            EXPECT_FLOAT_EQ(x, y) << seen.getBones()[i].data->name;
    }
    for (size_t i = 0; i < seen.getSlots().size(); ++i) {
        EXPECT_EQ(seen.getSlots()[i].attachment, direct.getSlots()[i].attachment);
        EXPECT_FLOAT_EQ(seen.getSlots()[i].color.a, direct.getSlots()[i].color.a);
    }
    // Looking at an unposed skeleton poses it.
    node->update(kFrame);
    EXPECT_FALSE(node->isPosed());
    // Reading the rotation is what computes the pose: isPosed is false just before this line and
    // true just after. At 43 frames the arm stands near 51.5 degrees, well above the 30 it starts
    // from.
    const float before = rotationOf(node, "arm");
    EXPECT_TRUE(node->isPosed());
    EXPECT_GT(before, 30.f);
}

// Once a clip played once has ended, its pose can be reused from frame to frame, but the node may
// still move, fade or get a new animation. The drawn vertices have to follow each of these.
TEST_F(SkeletonNodeTest, AHeldPoseIsKeptAndItsQuadsFollowTheNode) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    SkeletonAnimation* node = stick();
    ASSERT_TRUE(node);
    scene->addChild(node);
    const Size win = Director::getInstance()->getWinSize();
    const Vec2 middle(win.width / 2.f, win.height / 2.f);
    node->setPosition(middle);
    node->setAnimation(0, "raise", false);
    // The cap keeps a clip that never completes from hanging the test; the assertion after the
    // loop then reports it.
    for (int i = 0; i < 600 && !node->isAnimationComplete(); ++i) Director::getInstance()->mainLoop();
    ASSERT_TRUE(node->isAnimationComplete());
    // One more frame draws the final pose, so the next update starts from a pose that is up to
    // date.
    Director::getInstance()->mainLoop();
    // Held at its end: an update moves no track, the pose stays as it was computed.
    node->update(kFrame);
    EXPECT_TRUE(node->isPosed());

    Renderer* r = Renderer::getInstance();
    // Draws one frame and returns its vertices in the order submitted. The capture must be
    // switched off before returning, because the renderer was given a pointer to a local vector.
    auto drawn = [&] {
        std::vector<Renderer::CapturedPiece> pieces;
        r->setCapture(&pieces);
        Director::getInstance()->mainLoop();
        r->setCapture(nullptr);
        std::vector<V2F_C4B_T2F> v;
        for (const auto& p : pieces) v.insert(v.end(), p.vertices.begin(), p.vertices.end());
        return v;
    };
    const std::vector<V2F_C4B_T2F> still = drawn();
    ASSERT_FALSE(still.empty());
    // The kept quads follow a move and a fade of the node.
    node->setPosition(middle + Vec2(10.f, 0.f));
    const std::vector<V2F_C4B_T2F> moved = drawn();
    ASSERT_EQ(moved.size(), still.size());
    for (size_t i = 0; i < still.size(); ++i) EXPECT_NEAR(moved[i].vertices.x, still[i].vertices.x + 10.f, 1e-3f) << i;
    node->setOpacity(128);
    const std::vector<V2F_C4B_T2F> faded = drawn();
    ASSERT_EQ(faded.size(), still.size());
    for (size_t i = 0; i < still.size(); ++i) EXPECT_LT(faded[i].colors.a, still[i].colors.a) << i;
    // A new animation poses it again.
    node->setAnimation(0, "raise", true);
    // Even a step of zero has to mark the pose stale here: the track now holds another entry,
    // whose time is 0 and not the end.
    node->update(0.f);
    EXPECT_FALSE(node->isPosed());
}

// --- the kept pose and quads -----------------------------------------------------------------

namespace {

const std::string kMoves = kData + "stick_moves.json";

// A skeleton node that keeps the transform it was last drawn with.
class DrawnSkeleton : public SkeletonAnimation {
public:
    // Construction and loading are two steps; if the files cannot be read the result is null,
    // which callers must check.
    static DrawnSkeleton* make() {
        auto* node = new DrawnSkeleton();
        return autoreleasedOrNull(node, node->initWithFile(kMoves, kAtlas, 1.f));
    }
    // The transform is recorded during the draw because that is the one the quads are built with.
    // It keeps its old value while the node is not drawn, so a frame has to be drawn before
    // freshQuads is called.
    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override {
        drawnWith = nodeToWorld;
        SkeletonAnimation::draw(renderer, nodeToWorld);
    }
    AffineTransform drawnWith;
};

using HandChange = std::function<void(Skeleton&)>;

// The quads the node's state gives, computed from nothing: a new skeleton set to the tracks'
// times (and to the changes made by hand, if any), with the transform the node was drawn with.
std::vector<V2F_C4B_T2F> freshQuads(DrawnSkeleton* node, const HandChange& byHand) {
    // The const reference selects the getSkeleton that does not count as a change by hand. Going
    // through the plain pointer would mark the node's pose as touched and hide errors in the reuse
    // this is meant to check.
    const SkeletonAnimation& n = *node;
    Skeleton sk(n.getSkeleton().getDataPtr());
    sk.setToSetupPose();
    // Tracks are applied from 0 upwards, so a higher track overrides what a lower one set. With no
    // track set the setup pose remains.
    for (int t = 0; t < AnimationState::kMaxTracks; ++t)
        if (const TrackEntry* e = n.getAnimationState().getCurrent(t)) e->animation->apply(sk, e->time);
    // Changes by hand come after the keys, which would otherwise overwrite them, and before the
    // world transforms, which have to include them.
    if (byHand) byHand(sk);
    sk.updateWorldTransform();
    std::vector<Quad> quads;
    // The displayed colour and opacity already contain what the parents pass down, which the cases
    // that change the parent rely on.
    const Color4F tint(n.getDisplayedColor(), n.getDisplayedOpacity() / 255.f);
    sk.buildQuads(node->drawnWith, tint, n.getSkeletonData().getTexture()->hasPremultipliedAlpha(), quads);
    std::vector<V2F_C4B_T2F> v;
    // The corner order has to match that of the captured vertices, since the two lists are
    // compared index by index.
    for (const Quad& q : quads)
        for (const V2F_C4B_T2F& c : {q.bl, q.br, q.tl, q.tr}) v.push_back(c);
    return v;
}

// Runs a whole frame and gathers what was submitted. The Director updates the scene during it too,
// so callers pause the node if its time must stand still.
std::vector<V2F_C4B_T2F> drawnFrame() {
    std::vector<Renderer::CapturedPiece> pieces;
    Renderer::getInstance()->setCapture(&pieces);
    Director::getInstance()->mainLoop();
    Renderer::getInstance()->setCapture(nullptr);
    std::vector<V2F_C4B_T2F> v;
    for (const auto& p : pieces) v.insert(v.end(), p.vertices.begin(), p.vertices.end());
    return v;
}

// Draws a frame and compares what it submitted with the fresh computation.
void expectFresh(DrawnSkeleton* node, const HandChange& byHand, const std::string& what) {
    // The frame is drawn first because it records the transform that freshQuads then reads;
    // swapped, the comparison would use the transform of an earlier frame.
    const std::vector<V2F_C4B_T2F> got = drawnFrame();
    const std::vector<V2F_C4B_T2F> want = freshQuads(node, byHand);
    ASSERT_EQ(got.size(), want.size()) << what;
    // Two empty lists would compare equal, so a case that draws nothing has to fail here.
    ASSERT_FALSE(want.empty()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        // Exact comparison, with no tolerance: kept quads must be the very values a new
        // computation gives, so a slightly outdated one cannot pass as rounding.
        EXPECT_EQ(got[i].vertices.x, want[i].vertices.x) << what << ", vertex " << i;
        EXPECT_EQ(got[i].vertices.y, want[i].vertices.y) << what << ", vertex " << i;
        EXPECT_TRUE(got[i].colors == want[i].colors) << what << ", vertex " << i;
        EXPECT_EQ(got[i].u, want[i].u) << what << ", vertex " << i;
        EXPECT_EQ(got[i].v, want[i].v) << what << ", vertex " << i;
    }
}

}  // namespace

// Each case draws the node once so that pose and quads are kept, changes one thing, then compares
// the next two frames with a computation from nothing. To cover a new kind of change, add a row.
TEST_F(SkeletonNodeTest, KeptQuadsAreWhatAFreshComputationGivesAfterEveryKindOfChange) {
    const Size win = Director::getInstance()->getWinSize();
    const Vec2 middle(win.width / 2.f, win.height / 2.f);
    // Goes through the non-const getSkeleton, so a write to the returned slot is noticed as a
    // change by hand.
    Slot* (*tip)(SkeletonAnimation*) = [](SkeletonAnimation* n) { return n->getSkeleton().findSlot("tip"); };
    const Color4F handColour(0.2f, 0.4f, 0.6f, 0.8f);
    const struct Case {
        const char* name;
        const char* animation;  // looping, from time `at`
        float at;
        std::function<void(DrawnSkeleton*, Node* parent)> change;
        // Null when nothing was changed by hand, and also when an update after the change has
        // already replaced it.
        HandChange byHand;  // what a change by hand did, for the fresh computation
    } cases[] = {
        {"time", "raise", 0.3f, [](DrawnSkeleton* n, Node*) { n->update(kFrame); }, nullptr},
        {"time within a stepped stretch", "blink", 0.1f, [](DrawnSkeleton* n, Node*) { n->update(kFrame); }, nullptr},
        {"time across a step", "blink", 0.49f, [](DrawnSkeleton* n, Node*) { n->update(2 * kFrame); }, nullptr},
        {"attachment key where the bones hold", "blink", 0.55f, [](DrawnSkeleton* n, Node*) { n->update(0.1f); }, nullptr},
        {"colour key where the bones hold", "blink", 0.7f, [](DrawnSkeleton* n, Node*) { n->update(0.1f); }, nullptr},
        {"time of a still animation", "idle", 0.5f, [](DrawnSkeleton* n, Node*) { n->update(kFrame); }, nullptr},
        {"time across an attachment key", "raise", 0.45f, [](DrawnSkeleton* n, Node*) { n->update(0.1f); }, nullptr},
        {"time scale", "raise", 0.3f,
         [](DrawnSkeleton* n, Node*) {
             // 0.3 s plus one frame at triple speed gives 0.35 s.
             n->setTimeScale(3.f);
             n->update(kFrame);
         },
         nullptr},
        {"track set", "raise", 0.3f,
         [](DrawnSkeleton* n, Node*) {
             n->setAnimation(0, "lift", true);
             n->update(0.f);
         },
         nullptr},
        {"same animation set again", "raise", 0.3f,
         [](DrawnSkeleton* n, Node*) {
             n->setAnimation(0, "raise", true);
             n->update(0.f);
         },
         nullptr},
        {"track cleared", "raise", 0.3f,
         [](DrawnSkeleton* n, Node*) {
             // No entry is left on the track, so the expected quads are those of the setup pose;
             // the update must bring the node back to it.
             n->clearTrack(0);
             n->update(0.f);
         },
         nullptr},
        {"track over it set", "raise", 0.3f,
         [](DrawnSkeleton* n, Node*) {
             n->setAnimation(1, "idle", true);
             n->update(0.f);
         },
         nullptr},
        {"track over it cleared", "raise", 0.3f,
         [](DrawnSkeleton* n, Node*) {
             n->setAnimation(1, "idle", true);
             n->update(0.f);
             // This frame makes the node keep quads computed with both tracks. The steps after it
             // return to "raise" alone at 0.3 s, and the kept quads of the pair must not survive
             // that.
             drawnFrame();
             n->clearTracks();
             n->setAnimation(0, "raise", true);
             n->update(0.3f);
         },
         nullptr},
        {"attachment by hand", "raise", 0.3f,
         [=](DrawnSkeleton* n, Node*) { tip(n)->attachment = 1; },
         [](Skeleton& sk) { sk.findSlot("tip")->attachment = 1; }},
        {"slot colour by hand", "raise", 0.3f,
         [=](DrawnSkeleton* n, Node*) { tip(n)->color = handColour; },
         [=](Skeleton& sk) { sk.findSlot("tip")->color = handColour; }},
        {"bone by hand", "raise", 0.3f,
         [](DrawnSkeleton* n, Node*) {
             Skeleton& sk = n->getSkeleton();
             sk.findBone("arm")->rotation = 75.f;
             // No update follows in this case, so the world transforms are recomputed here. The
             // function for the fresh computation sets the angle alone, because freshQuads
             // recomputes them itself.
             sk.updateWorldTransform();
         },
         [](Skeleton& sk) { sk.findBone("arm")->rotation = 75.f; }},
        // A change by hand lasts until the next update, even one that moves no key.
        {"attachment by hand, then a still update", "idle", 0.5f,
         [=](DrawnSkeleton* n, Node*) {
             tip(n)->attachment = 1;
             // Drawing in between puts the changed attachment into the kept quads. "idle" gives
             // the same pose at each time, so skipping the work on the next update would wrongly
             // leave the change in place.
             drawnFrame();
             n->update(kFrame);
         },
         nullptr},
        {"slot colour by hand, then a stepped update", "blink", 0.1f,
         [=](DrawnSkeleton* n, Node*) {
             tip(n)->color = handColour;
             // The step stays inside the first stretch of "blink", which lasts until 0.5 s. No key
             // changes, yet the colour set by hand has to go.
             drawnFrame();
             n->update(kFrame);
         },
         nullptr},
        {"node colour", "raise", 0.3f, [](DrawnSkeleton* n, Node*) { n->setColor(Color3B(255, 96, 0)); }, nullptr},
        {"opacity", "raise", 0.3f, [](DrawnSkeleton* n, Node*) { n->setOpacity(100); }, nullptr},
        {"flip", "raise", 0.3f, [](DrawnSkeleton* n, Node*) { n->setScaleX(-1.f); }, nullptr},
        {"position", "raise", 0.3f, [](DrawnSkeleton* n, Node*) { n->setPosition(Vec2(3.25f, -1.5f)); }, nullptr},
        {"rotation", "raise", 0.3f, [](DrawnSkeleton* n, Node*) { n->setRotation(33.f); }, nullptr},
        {"scale", "raise", 0.3f, [](DrawnSkeleton* n, Node*) { n->setScale(1.5f); }, nullptr},
        {"parent's transform", "raise", 0.3f,
         [=](DrawnSkeleton*, Node* parent) {
             // Nothing on the skeleton node itself changes here; it can notice the move only
             // through the transform passed to its draw.
             parent->setPosition(middle + Vec2(-7.5f, 4.f));
             parent->setRotation(-20.f);
         },
         nullptr},
        {"parent's opacity", "raise", 0.3f,
         [](DrawnSkeleton*, Node* parent) {
             // Opacity reaches the children only when cascading is on, so it is enabled before the
             // value is set.
             parent->setCascadeOpacityEnabled(true);
             parent->setOpacity(64);
         },
         nullptr},
        {"hidden, moved on and shown", "raise", 0.3f,
         [](DrawnSkeleton* n, Node*) {
             n->setVisible(false);
             EXPECT_TRUE(drawnFrame().empty());
             // The time moves while the node is hidden, so the kept quads belong to an earlier
             // time when it is shown again.
             n->update(kFrame);
             n->setVisible(true);
         },
         nullptr},
        {"off screen, moved on and back", "raise", 0.3f,
         [=](DrawnSkeleton* n, Node*) {
             // The position is relative to the parent in the middle of the window. In world terms
             // x is -win.width / 2 - reach, half a window further left than needed to be out of
             // sight.
             n->setPosition(Vec2(-win.width - n->getReach(), 0.f));
             EXPECT_TRUE(drawnFrame().empty());
             n->update(kFrame);
             n->setPosition(Vec2(0.f, 0.f));
         },
         nullptr},
    };
    for (const Case& c : cases) {
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Node* parent = Node::create();
        scene->addChild(parent);
        parent->setPosition(middle);
        DrawnSkeleton* node = DrawnSkeleton::make();
        ASSERT_TRUE(node);
        parent->addChild(node);
        ASSERT_TRUE(node->setAnimation(0, c.animation, true)) << c.name;
        node->update(c.at);
        node->pauseSchedulerAndActions();  // only the case moves it
        expectFresh(node, nullptr, std::string(c.name) + ": before");
        c.change(node, parent);
        expectFresh(node, c.byHand, c.name);
        // The first frame after a change may rebuild the quads; this second one, with nothing
        // changed since, checks what was kept from it.
        expectFresh(node, c.byHand, std::string(c.name) + ": a frame later");
        Director::getInstance()->purge();
    }
}

// The version counts poses that differ, not updates, so what depends on the pose can tell whether
// it has to be rebuilt. Reads go through the const reference, because the other getSkeleton raises
// the count by itself.
TEST_F(SkeletonNodeTest, APoseThatComesOutTheSameKeepsItsVersion) {
    DrawnSkeleton* node = DrawnSkeleton::make();
    ASSERT_TRUE(node);
    node->setAnimation(0, "blink", true);
    node->update(0.f);
    node->getSkeletonData();
    const SkeletonAnimation& n = *node;
    n.getSkeleton();  // posed
    const unsigned first = node->getPoseVersion();
    // Inside the first stepped stretch the time moves, the pose does not.
    for (int i = 0; i < 20; ++i) {
        node->update(kFrame);
        n.getSkeleton();
        EXPECT_EQ(node->getPoseVersion(), first) << "frame " << i;
    }
    // 20 frames are about 0.333 s, and 0.2 s more gives 0.533 s, past the step. The number goes up
    // by one for the new pose, however many updates came before.
    node->update(0.2f);  // past the step at 0.5
    n.getSkeleton();
    EXPECT_EQ(node->getPoseVersion(), first + 1);
    // A still animation is not even posed again.
    node->setAnimation(0, "idle", true);
    node->update(0.f);
    n.getSkeleton();
    const unsigned idle = node->getPoseVersion();
    node->update(kFrame);
    // Checked without asking for the skeleton first, since that would pose it and make the answer
    // true in either case.
    EXPECT_TRUE(node->isPosed());
    EXPECT_EQ(node->getPoseVersion(), idle);
    // Handing the skeleton out for changes counts as a new pose, and so does the next one.
    node->getSkeleton();
    EXPECT_EQ(node->getPoseVersion(), idle + 1);
    node->update(kFrame);
    // The same animation needed no new pose a moment ago. It does now, because the skeleton was
    // handed out and may have been altered, so the next update cannot rely on it.
    EXPECT_FALSE(node->isPosed());
    n.getSkeleton();
    EXPECT_EQ(node->getPoseVersion(), idle + 2);
}

// --- broken files --------------------------------------------------------------------------

namespace {

// A file that cannot be opened reads as an empty string. Binary mode matters because the page
// image is copied through here as well.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces earlier contents, and the stream closes on return, so the file is complete before the
// loader opens it.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Changes the first occurrence only. If the text is not found the test fails, since the case would
// otherwise run with an intact file and report something misleading.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

}  // namespace

// Breaks one thing per case and expects both a null node and a log line naming the cause, so a
// loader that fails for another reason does not pass.
TEST_F(SkeletonNodeTest, BrokenFilesMakeTheFactoryYieldNullWithALogLine) {
    const std::string dir = std::string(SKYHOP_TEST_BINARY_DIR) + "/broken_skeletons/";
    ::mkdir(dir.c_str(), 0755);
    const std::string json = readFile(kJson), atlas = readFile(kAtlas), png = readFile(kData + "stick.png");
    ASSERT_FALSE(json.empty());
    writeFile(dir + "stick.png", png);
    // A real image of the wrong size: the atlas declares a 16 x 8 page, so loading must stop at
    // the size comparison and not at the image itself.
    writeFile(dir + "small.png", readFile(kData + "small.png"));  // 8 x 8

    struct Case {
        const char* what;
        std::string json, atlas;  // file contents; "" leaves the file out
        float scale;
        // Part of the message that must appear in the log; the rest of the wording is free to
        // change.
        const char* log;
    };
    const Case cases[] = {
        {"no skeleton file", "", atlas, 1.f, "not found"},
        {"no atlas file", json, "", 1.f, "atlas"},
        {"no page image", json, replaced(atlas, "stick.png", "nothing.png"), 1.f, "page image nothing.png"},
        {"page of another size", json, replaced(atlas, "stick.png", "small.png"), 1.f, "is 8x8 pixels, the atlas says 16x8"},
        {"bad atlas line", json, replaced(atlas, "  xy: 8, 0", "  xy: 8; 0"), 1.f, "atlas"},
        {"unknown bone", replaced(json, "\"bone\": \"hand\"", "\"bone\": \"foot\""), atlas, 1.f, "unknown bone \"foot\""},
        {"parent cycle", replaced(json, "\"name\": \"root\",", "\"name\": \"root\", \"parent\": \"hand\","), atlas, 1.f, "parent cycle"},
        {"not a number", replaced(json, "\"x\": 24", "\"x\": \"24\""), atlas, 1.f, "not a number"},
        {"truncated", json.substr(0, json.size() / 2), atlas, 1.f, "JSON"},
        {"zero scale", json, atlas, 0.f, "load scale"},
        {"NaN scale", json, atlas, std::nanf(""), "load scale"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file names, so nothing cached under one name can affect the next.
        // The output directory outlives a run, which is why files left by an earlier one are
        // removed before writing.
        const std::string base = dir + "case" + std::to_string(n++);
        ::remove((base + ".json").c_str());
        ::remove((base + ".atlas").c_str());
        if (!c.json.empty()) writeFile(base + ".json", c.json);
        if (!c.atlas.empty()) writeFile(base + ".atlas", c.atlas);
        ScopedLogCapture log;
        EXPECT_EQ(SkeletonAnimation::create(base + ".json", base + ".atlas", c.scale), nullptr);
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "(no log)" : log.lines().front());
    }
    // None of the failed loads may leave an entry behind, or a later request for the same files
    // would find it.
    EXPECT_EQ(SkeletonDataCache::getInstance()->getSkeletonDataCount(), 0u);

    // Failures are not remembered: once the file is mended it loads.
    const std::string base = dir + "mended";
    writeFile(base + ".atlas", atlas);
    // An opening brace alone is cut-off JSON, so the first try fails under the same name that has
    // to load after the file is rewritten.
    writeFile(base + ".json", "{");
    EXPECT_EQ(SkeletonAnimation::create(base + ".json", base + ".atlas", 1.f), nullptr);
    writeFile(base + ".json", json);
    FileUtils::getInstance()->purge();
    EXPECT_NE(SkeletonAnimation::create(base + ".json", base + ".atlas", 1.f), nullptr);

    // Data that did not come from a file: null is refused.
    EXPECT_EQ(SkeletonAnimation::createWithData(nullptr), nullptr);
}
