// Pose math: world transforms of bones, keyed interpolation, and how tracks move through time.

#include "fixtures.h"

#include "render/renderer.h"
#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_clip.h"
#include "skeleton/skeleton_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace kit;
using namespace skeleton_test;

namespace {

constexpr float kEps = 1e-4f;

// The pose of a skeleton after setting one animation and advancing by time.
struct Posed {
    std::shared_ptr<const SkeletonData> data;
    Skeleton skeleton;
    AnimationState state;

    Posed(std::shared_ptr<const SkeletonData> d, const std::string& animation, bool loop, float time)
        : data(d), skeleton(d) {
        EXPECT_TRUE(state.setAnimation(0, data->findAnimation(animation), loop));
        advance(time);
    }
    void advance(float time) {
        state.update(time);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
    }
    const Bone& bone(const char* name) const { return *skeleton.findBone(name); }
};

std::string rotate(const std::string& boneName, const std::string& keys) {
    return "{\"bones\":{\"" + boneName + "\":{\"rotate\":" + keys + "}}}";
}

}  // namespace

TEST(SkeletonPose, WorldTransformsChainParentRotationScaleAndPosition) {
    // root at (10, 5) turned 90 degrees counter-clockwise; arm 20 along root's x with scale 2;
    // hand 5 along arm's x, turned 30 more.
    const std::string bones = "[" + bone("root", "", 10, 5, 90) + "," + bone("arm", "root", 20, 0, 0, 2, 2) +
                              "," + bone("hand", "arm", 5, 0, 30) + "]";
    auto data = readOk(skeletonText(bones, "[]", "", ""), 1.f, nullptr);
    ASSERT_TRUE(data);
    Skeleton sk(data);
    const Bone& root = *sk.findBone("root");
    const Bone& arm = *sk.findBone("arm");
    const Bone& hand = *sk.findBone("hand");
    EXPECT_TRUE(root.getWorldPosition().fuzzyEquals(Vec2(10, 5), kEps));
    // Counter-clockwise with y up: root's x axis points up the screen.
    EXPECT_TRUE(arm.getWorldPosition().fuzzyEquals(Vec2(10, 25), kEps));
    EXPECT_NEAR(arm.getWorldRotation(), 90.f, kEps);
    EXPECT_NEAR(arm.getWorldScaleX(), 2.f, kEps);
    EXPECT_NEAR(arm.getWorldScaleY(), 2.f, kEps);
    // The arm's scale stretches the hand's offset: 5 along x is 10 in root space.
    EXPECT_TRUE(hand.getWorldPosition().fuzzyEquals(Vec2(10, 35), kEps));
    EXPECT_NEAR(hand.getWorldRotation(), 120.f, 1e-3f);

    // Local changes show only after updateWorldTransform, and reach every descendant.
    sk.findBone("root")->rotation = 0.f;
    EXPECT_TRUE(hand.getWorldPosition().fuzzyEquals(Vec2(10, 35), kEps));
    sk.updateWorldTransform();
    EXPECT_TRUE(arm.getWorldPosition().fuzzyEquals(Vec2(30, 5), kEps));
    EXPECT_TRUE(hand.getWorldPosition().fuzzyEquals(Vec2(40, 5), kEps));
}

TEST(SkeletonPose, QuadsFollowTheBonesInDrawingOrderWithSlotColours) {
    auto data = readOk(skeletonText(kBones, kSlots, kSkins, ""));
    ASSERT_TRUE(data);
    Skeleton sk(data);
    sk.findBone("root")->rotation = 90.f;
    sk.updateWorldTransform();
    std::vector<Quad> quads;
    const AffineTransform toWorld = AffineTransform::translation(100, 200);
    ASSERT_EQ(sk.buildQuads(toWorld, Color4F(1, 1, 1, 1), true, quads), 2u);
    // body (red, 8 x 8 at the root), drawn first.
    EXPECT_TRUE(quads[0].bl.vertices.fuzzyEquals(Vec2(104, 196), kEps));  // (-4,-4) turned 90
    EXPECT_TRUE(quads[0].tr.vertices.fuzzyEquals(Vec2(96, 204), kEps));
    EXPECT_FLOAT_EQ(quads[0].bl.u, 0.f);
    EXPECT_FLOAT_EQ(quads[0].bl.v, 1.f);  // bottom of the picture is v = 1
    EXPECT_FLOAT_EQ(quads[0].tr.u, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].tr.v, 0.f);
    // tip (green strip, x -2..2) on the hand, 15 up the screen; alpha 0x80 premultiplied.
    EXPECT_TRUE(quads[1].bl.vertices.fuzzyEquals(Vec2(104, 213), kEps));
    EXPECT_TRUE(quads[1].tr.vertices.fuzzyEquals(Vec2(96, 217), kEps));
    EXPECT_EQ(quads[1].bl.colors, Color4B(128, 128, 128, 128));

    // A tint multiplies every slot; without premultiplying the colour stays as it is.
    quads.clear();
    sk.buildQuads(AffineTransform::identity(), Color4F(1, 0.5f, 1, 1), false, quads);
    EXPECT_EQ(quads[0].tl.colors, Color4B(255, 128, 255, 255));
    EXPECT_EQ(quads[1].tl.colors, Color4B(255, 128, 255, 128));

    // A slot without attachment or fully transparent draws nothing.
    sk.findSlot("body")->attachment = -1;
    sk.findSlot("tip")->color.a = 0.f;
    quads.clear();
    EXPECT_EQ(sk.buildQuads(AffineTransform::identity(), Color4F(), true, quads), 0u);
}

TEST(SkeletonPose, LinearKeysInterpolateRotateTranslateAndScaleFromTheSetupPose) {
    // arm's setup: x 10, rotation 0, scale 1. Keys are added (rotate, translate) or multiplied (scale).
    auto data = withAnimations(
        "{\"move\":{\"bones\":{\"arm\":{"
        "\"rotate\":[{\"time\":0,\"angle\":0},{\"time\":1,\"angle\":90}],"
        "\"translate\":[{\"time\":0,\"x\":0,\"y\":0},{\"time\":2,\"x\":8,\"y\":-4}],"
        "\"scale\":[{\"time\":0,\"x\":1,\"y\":1},{\"time\":2,\"x\":3,\"y\":0.5}]}}}}");
    ASSERT_TRUE(data);
    struct Case {
        float time, rotation, x, y, scaleX, scaleY;
    };
    const Case cases[] = {
        {0.f, 0.f, 10.f, 0.f, 1.f, 1.f},
        {0.25f, 22.5f, 11.f, -0.5f, 1.25f, 0.9375f},
        {1.f, 90.f, 14.f, -2.f, 2.f, 0.75f},    // exactly on the last rotate key
        {1.5f, 90.f, 16.f, -3.f, 2.5f, 0.625f}, // rotate holds its last key
        {2.f, 90.f, 18.f, -4.f, 3.f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        Posed p(data, "move", false, c.time);
        const Bone& arm = p.bone("arm");
        EXPECT_NEAR(arm.rotation, c.rotation, kEps);
        EXPECT_NEAR(arm.x, c.x, kEps);
        EXPECT_NEAR(arm.y, c.y, kEps);
        EXPECT_NEAR(arm.scaleX, c.scaleX, kEps);
        EXPECT_NEAR(arm.scaleY, c.scaleY, kEps);
        // And the hand (5 along the arm) follows in world space.
        const float rad = degreesToRadians(c.rotation);
        const Vec2 expected(c.x + 5.f * c.scaleX * std::cos(rad), c.y + 5.f * c.scaleX * std::sin(rad));
        EXPECT_TRUE(p.bone("hand").getWorldPosition().fuzzyEquals(expected, 1e-3f));
    }
}

TEST(SkeletonPose, SteppedKeysHoldUntilTheNextKey) {
    auto data = withAnimations(
        "{\"step\":" + rotate("arm", "[{\"time\":0,\"angle\":10,\"curve\":\"stepped\"},"
                                     "{\"time\":1,\"angle\":50},{\"time\":2,\"angle\":90}]") + "}");
    ASSERT_TRUE(data);
    struct Case {
        float time, rotation;
    };
    // Only the first key steps; the second stretch is linear.
    const Case cases[] = {{0.f, 10.f}, {0.5f, 10.f}, {0.999f, 10.f}, {1.f, 50.f}, {1.5f, 70.f}, {2.f, 90.f}};
    for (const Case& c : cases) {
        Posed p(data, "step", false, c.time);
        EXPECT_NEAR(p.bone("arm").rotation, c.rotation, 1e-3f) << "at " << c.time;
    }
}

TEST(SkeletonPose, RotationTakesTheShorterWayRound) {
    struct Case {
        float from, to, halfway;
    };
    const Case cases[] = {
        {350.f, 10.f, 360.f},   // through 0, not back through 180
        {10.f, 350.f, 0.f},
        {-170.f, 170.f, -180.f},
        {0.f, 540.f, -90.f},    // 540 is 180: half a turn either way, taken as -180
        {0.f, 90.f, 45.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        auto data = withAnimations("{\"turn\":" + rotate("arm", "[{\"time\":0,\"angle\":" + std::to_string(c.from) +
                                                             "},{\"time\":1,\"angle\":" + std::to_string(c.to) + "}]") +
                                   "}");
        ASSERT_TRUE(data);
        Posed p(data, "turn", false, 0.5f);
        const float got = p.bone("arm").rotation;
        // Compare as directions: the angle may differ by whole turns.
        EXPECT_NEAR(shortestTurnDegrees(got, c.halfway), 0.f, 1e-3f) << "got " << got;
        EXPECT_NEAR(got, c.halfway, 1e-3f);
    }
}

TEST(SkeletonPose, BeforeTheFirstKeyTheSetupPoseStandsAndEqualTimesJump) {
    auto data = withAnimations(
        "{\"late\":" + rotate("arm", "[{\"time\":0.5,\"angle\":30},{\"time\":1,\"angle\":60},"
                                     "{\"time\":1,\"angle\":-60},{\"time\":2,\"angle\":0}]") + "}");
    ASSERT_TRUE(data);
    EXPECT_NEAR(Posed(data, "late", false, 0.25f).bone("arm").rotation, 0.f, kEps);
    EXPECT_NEAR(Posed(data, "late", false, 0.5f).bone("arm").rotation, 30.f, kEps);
    EXPECT_NEAR(Posed(data, "late", false, 0.999f).bone("arm").rotation, 59.94f, 1e-2f);
    EXPECT_NEAR(Posed(data, "late", false, 1.f).bone("arm").rotation, -60.f, kEps);  // the later key wins
    EXPECT_NEAR(Posed(data, "late", false, 1.5f).bone("arm").rotation, -30.f, kEps);
}

TEST(SkeletonPose, SlotKeysStepAttachmentsAndBlendColours) {
    auto data = withAnimations(
        "{\"blink\":{\"slots\":{\"tip\":{"
        "\"attachment\":[{\"time\":0.5,\"name\":null},{\"time\":1,\"name\":\"red\"}],"
        "\"color\":[{\"time\":0,\"color\":\"ff000000\"},{\"time\":1,\"color\":\"00ff00ff\"}]}}}}");
    ASSERT_TRUE(data);
    struct Case {
        float time;
        const char* attachment;  // null: hidden
        float r, g, a;
    };
    const Case cases[] = {
        {0.f, "green", 1.f, 0.f, 0.f},  // the setup attachment until the first attachment key
        {0.25f, "green", 0.75f, 0.25f, 0.25f},
        {0.5f, nullptr, 0.5f, 0.5f, 0.5f},
        {0.9f, nullptr, 0.1f, 0.9f, 0.9f},
        {1.f, "red", 0.f, 1.f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        Posed p(data, "blink", false, c.time);
        const Slot& slot = *p.skeleton.findSlot("tip");
        if (c.attachment) {
            ASSERT_NE(slot.getAttachment(), nullptr);
            EXPECT_EQ(slot.getAttachment()->name, c.attachment);
        } else {
            EXPECT_EQ(slot.getAttachment(), nullptr);
        }
        EXPECT_NEAR(slot.color.r, c.r, kEps);
        EXPECT_NEAR(slot.color.g, c.g, kEps);
        EXPECT_NEAR(slot.color.a, c.a, kEps);
    }
}

TEST(AnimationState, LoopingWrapsAroundAndOnceHoldsTheLastPose) {
    auto data = withAnimations("{\"spin\":" + rotate("arm", "[{\"time\":0,\"angle\":0},{\"time\":1,\"angle\":80}]") + "}");
    ASSERT_TRUE(data);

    Posed loop(data, "spin", true, 0.f);
    const float loopSteps[][2] = {{0.75f, 60.f}, {0.5f, 20.f} /* 1.25 wraps to 0.25 */, {0.75f, 0.f} /* exactly 2 */,
                                  {3.5f, 40.f} /* several periods in one step */};
    for (const auto& s : loopSteps) {
        loop.advance(s[0]);
        EXPECT_NEAR(loop.bone("arm").rotation, s[1], 1e-3f) << "after +" << s[0];
        EXPECT_FALSE(loop.state.getCurrent(0)->complete);
    }
    EXPECT_NEAR(loop.state.getCurrent(0)->time, 0.5f, 1e-4f);
    // Backwards through the start wraps to the end of the previous period.
    loop.advance(-0.75f);
    EXPECT_NEAR(loop.state.getCurrent(0)->time, 0.75f, 1e-4f);

    Posed once(data, "spin", false, 0.5f);
    EXPECT_FALSE(once.state.getCurrent(0)->complete);
    once.advance(0.75f);
    EXPECT_TRUE(once.state.getCurrent(0)->complete);
    EXPECT_FLOAT_EQ(once.state.getCurrent(0)->time, 1.f);
    EXPECT_NEAR(once.bone("arm").rotation, 80.f, kEps);
    once.advance(100.f);
    EXPECT_NEAR(once.bone("arm").rotation, 80.f, kEps);  // held, not wrapped

    // A zero-length animation is complete at once; looping it stays at time 0.
    auto still = withAnimations("{\"pose\":" + rotate("arm", "[{\"time\":0,\"angle\":45}]") + "}");
    Posed pose(still, "pose", false, 0.f);
    EXPECT_TRUE(pose.state.getCurrent(0)->complete);
    EXPECT_NEAR(pose.bone("arm").rotation, 45.f, kEps);
    Posed poseLoop(still, "pose", true, 5.f);
    EXPECT_FLOAT_EQ(poseLoop.state.getCurrent(0)->time, 0.f);
    EXPECT_NEAR(poseLoop.bone("arm").rotation, 45.f, kEps);
}

TEST(AnimationState, ANewAnimationStartsFromTheSetupPoseAndTracksLayerInOrder) {
    auto data = withAnimations(
        "{\"arm\":" + rotate("arm", "[{\"time\":0,\"angle\":30},{\"time\":1,\"angle\":30}]") + "," +
        "\"both\":{\"bones\":{\"arm\":{\"rotate\":[{\"time\":0,\"angle\":-10}]},"
        "\"hand\":{\"rotate\":[{\"time\":0,\"angle\":5}]}}}," +
        "\"hand\":" + rotate("hand", "[{\"time\":0,\"angle\":70}]") + "}");
    ASSERT_TRUE(data);
    Posed p(data, "both", false, 0.f);
    EXPECT_NEAR(p.bone("hand").rotation, 5.f, kEps);
    // "arm" keys only the arm: the hand goes back to its setup rotation.
    ASSERT_TRUE(p.state.setAnimation(0, data->findAnimation("arm"), true));
    EXPECT_FLOAT_EQ(p.state.getCurrent(0)->time, 0.f);
    p.advance(0.f);
    EXPECT_NEAR(p.bone("arm").rotation, 30.f, kEps);
    EXPECT_NEAR(p.bone("hand").rotation, 0.f, kEps);
    // Track 1 is applied over track 0, only where it keys.
    ASSERT_TRUE(p.state.setAnimation(1, data->findAnimation("both"), false));
    p.advance(0.f);
    EXPECT_NEAR(p.bone("arm").rotation, -10.f, kEps);
    EXPECT_NEAR(p.bone("hand").rotation, 5.f, kEps);
    p.state.clearTrack(1);
    p.advance(0.f);
    EXPECT_NEAR(p.bone("arm").rotation, 30.f, kEps);
    EXPECT_EQ(p.state.getCurrent(1), nullptr);

    // Tracks out of range and null animations change nothing.
    EXPECT_FALSE(p.state.setAnimation(-1, data->findAnimation("hand"), false));
    EXPECT_FALSE(p.state.setAnimation(AnimationState::kMaxTracks, data->findAnimation("hand"), false));
    EXPECT_FALSE(p.state.setAnimation(0, nullptr, false));
    EXPECT_EQ(p.state.getCurrent(0)->animation, data->findAnimation("arm"));
    // A non-finite step is ignored.
    p.state.update(0.5f);
    p.state.update(std::nanf(""));
    EXPECT_FLOAT_EQ(p.state.getCurrent(0)->time, 0.5f);
}

// --- what the frame's shortcuts must give: the same numbers as the plain formulas ------------

TEST(SkeletonPose, LocalTransformsAreTheThreeProductsExactlyWhateverTheAngleDid) {
    auto data = readOk(skeletonText(kBones, "[]", "", ""), 1.f, nullptr);
    ASSERT_TRUE(data);
    Skeleton sk(data);
    // translate * rotate * scale as the plain products; the skeleton multiplies them out and keeps
    // an angle's cosine and sine while the angle stays.
    auto expected = [](const Bone& b) {
        return AffineTransform::translation(b.x, b.y)
            .concat(AffineTransform::rotation(degreesToRadians(b.rotation)))
            .concat(AffineTransform::scale(b.scaleX, b.scaleY));
    };
    struct Local {
        float x, y, rotation, scaleX, scaleY;
    };
    const Local steps[] = {
        {0, 0, 0, 1, 1},           {3.5f, -2.25f, 30, 1, 1},   {3.5f, -2.25f, 30, 2, 0.5f} /* same angle */,
        {1e-7f, 1e6f, -180, -1, 1}, {0, 0, 90, 1, -1},          {7, 7, 359.9f, 1e-3f, 1e3f},
        {7, 7, 359.9f, 1e-3f, 1e3f} /* nothing changed */,       {-4, 2, 1e-6f, 1, 1},
        {-4, 2, -0.f, 1, 1},       {-4, 2, 720.5f, 3, 3},       {0, 0, 0, 1, 1},
    };
    AffineTransform before = sk.getBones()[2].world;
    for (const Local& l : steps) {
        Bone& arm = *sk.findBone("arm");
        arm.x = l.x;
        arm.y = l.y;
        arm.rotation = l.rotation;
        arm.scaleX = l.scaleX;
        arm.scaleY = l.scaleY;
        const bool changed = sk.updateWorldTransform();
        const AffineTransform want = sk.findBone("root")->world.concat(expected(arm));
        const AffineTransform& got = arm.world;
        for (auto [g, w] : {std::pair{got.a, want.a}, {got.b, want.b}, {got.c, want.c}, {got.d, want.d},
                            {got.tx, want.tx}, {got.ty, want.ty}})
            EXPECT_EQ(g, w) << "rotation " << l.rotation;
        // The hand follows its parent; the return value says whether any world moved.
        const AffineTransform hand = sk.getBones()[2].world;
        EXPECT_EQ(changed, !(hand == before)) << "rotation " << l.rotation;
        EXPECT_TRUE(hand == arm.world.concat(expected(*sk.findBone("hand"))));
        before = hand;
    }
    EXPECT_FALSE(sk.updateWorldTransform());  // again, with nothing changed
}

TEST(SkeletonPose, QuadColourBytesAreThoseOfTheRoundedChannels) {
    auto check = [](float v) {
        const Color4B want = Color4F(v, v, v, v).toColor4B();
        const Color4B got = Skeleton::quadColor(Color4F(v, v, v, v));
        EXPECT_EQ(got.r, want.r) << v;
        EXPECT_EQ(got.a, want.a) << v;
    };
    for (float v : {0.f, -0.f, 1.f, -1.f, 2.f, 1e-30f, -1e-30f, std::nextafter(1.f, 2.f), std::nanf("")}) check(v);
    // Around every half step, where rounding decides, a few floats each way.
    for (int k = 0; k < 255; ++k) {
        float v = (float(k) + 0.5f) / 255.f;
        for (int i = 0; i < 8; ++i) v = std::nextafter(v, 0.f);
        for (int i = 0; i < 16; ++i, v = std::nextafter(v, 1.f)) check(v);
    }
    // And the channels keep their places.
    const Color4B c = Skeleton::quadColor(Color4F(0.f, 0.25f, 0.5f, 1.f));
    const Color4B w = Color4F(0.f, 0.25f, 0.5f, 1.f).toColor4B();
    EXPECT_TRUE(c == w);
}

TEST(SkeletonPose, TheShortestTurnIsTheRemainderFormula) {
    auto reference = [](float a, float b) {
        float d = std::fmod(b - a, 360.f);
        if (d >= 180.f) d -= 360.f;
        else if (d < -180.f) d += 360.f;
        return d;
    };
    const float angles[] = {0.f, -0.f, 179.99f, 180.f, -180.f, -180.01f, 359.f, 360.f, -720.f, 1e-6f, 45.5f, 1e5f};
    for (float a : angles)
        for (float b : angles) {
            const float got = shortestTurnDegrees(a, b), want = reference(a, b);
            EXPECT_EQ(got, want) << a << " to " << b;
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << a << " to " << b;
        }
}

TEST(SkeletonPose, AnAnimationIsStillWhenEveryTimelineHoldsOneValueFromTheStart) {
    const struct {
        const char* name;
        std::string bones;  // the arm's timelines
        std::string slots;  // the tip's timelines
        bool still;
    } cases[] = {
        {"no keys", "", "", true},
        {"one key at 0", "\"rotate\":[{\"time\":0,\"angle\":30}]", "", true},
        {"equal keys", "\"translate\":[{\"time\":0,\"x\":1,\"y\":2},{\"time\":1,\"x\":1,\"y\":2}]", "", true},
        {"equal stepped keys", "\"scale\":[{\"time\":0,\"x\":2,\"y\":2,\"curve\":\"stepped\"},{\"time\":0.5,\"x\":2,\"y\":2}]",
         "", true},
        {"slot keys held", "", "\"attachment\":[{\"time\":0,\"name\":\"red\"}],\"color\":[{\"time\":0,\"color\":\"ff000080\"},{\"time\":2,\"color\":\"ff000080\"}]",
         true},
        {"first key later", "\"rotate\":[{\"time\":0.25,\"angle\":30}]", "", false},
        {"angle moves", "\"rotate\":[{\"time\":0,\"angle\":30},{\"time\":1,\"angle\":31}]", "", false},
        {"y moves", "\"translate\":[{\"time\":0,\"x\":1,\"y\":2},{\"time\":1,\"x\":1,\"y\":3}]", "", false},
        {"scale steps", "\"scale\":[{\"time\":0,\"x\":1,\"y\":1,\"curve\":\"stepped\"},{\"time\":1,\"x\":2,\"y\":1}]", "", false},
        {"attachment changes", "", "\"attachment\":[{\"time\":0,\"name\":\"red\"},{\"time\":1,\"name\":\"green\"}]", false},
        {"attachment later", "", "\"attachment\":[{\"time\":0.5,\"name\":\"red\"}]", false},
        {"alpha moves", "", "\"color\":[{\"time\":0,\"color\":\"ffffff00\"},{\"time\":1,\"color\":\"ffffff01\"}]", false},
    };
    for (const auto& c : cases) {
        std::string anim = "{\"a\":{";
        if (!c.bones.empty()) anim += "\"bones\":{\"arm\":{" + c.bones + "}}";
        if (!c.slots.empty()) anim += std::string(c.bones.empty() ? "" : ",") + "\"slots\":{\"tip\":{" + c.slots + "}}";
        anim += "}}";
        auto data = withAnimations(anim);
        ASSERT_TRUE(data) << c.name;
        EXPECT_EQ(data->findAnimation("a")->isStill(), c.still) << c.name;
    }
}

TEST(AnimationState, AnUpdateSaysWhetherThePoseCanHaveMoved) {
    auto data = withAnimations(
        "{\"spin\":" + rotate("arm", "[{\"time\":0,\"angle\":0},{\"time\":1,\"angle\":80}]") + "," +
        "\"held\":" + rotate("arm", "[{\"time\":0,\"angle\":45},{\"time\":1,\"angle\":45}]") + "}");
    ASSERT_TRUE(data);
    const SkeletonClip* spin = data->findAnimation("spin");
    const SkeletonClip* held = data->findAnimation("held");
    AnimationState st;
    EXPECT_FALSE(st.update(0.1f));  // no tracks
    st.setAnimation(0, spin, false);
    EXPECT_TRUE(st.update(0.5f));
    EXPECT_FALSE(st.update(0.f));
    EXPECT_FALSE(st.update(std::nanf("")));
    EXPECT_TRUE(st.update(0.75f));   // reaches the end
    EXPECT_FALSE(st.update(0.25f));  // held there
    EXPECT_TRUE(st.update(-0.5f));   // and back
    // A still animation's time moves, its pose cannot.
    st.setAnimation(0, held, true);
    EXPECT_FALSE(st.update(0.3f));
    EXPECT_FLOAT_EQ(st.getCurrent(0)->time, 0.3f);
    // Any moving track counts, on any track.
    st.setAnimation(3, spin, true);
    EXPECT_TRUE(st.update(0.1f));
    st.clearTrack(3);
    EXPECT_FALSE(st.update(0.1f));
    // A loop wraps exactly as its remainder says, inside the period and across its end.
    st.setAnimation(0, spin, true);
    float t = 0.f;
    for (int i = 0; i < 200; ++i) {
        const float dt = i % 7 == 0 ? 0.37f : 1.f / 60.f;
        st.update(dt);
        float want = std::fmod(t + dt, 1.f);
        if (want < 0.f) want += 1.f;
        if (want >= 1.f) want = 0.f;
        t = want;
        ASSERT_EQ(st.getCurrent(0)->time, want) << "step " << i;
    }
}

namespace {

// The local values of every bone and the attachment and colour of every slot, as bits.
std::vector<uint32_t> poseBits(const Skeleton& sk) {
    std::vector<uint32_t> bits;
    auto put = [&](float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        bits.push_back(u);
    };
    for (const Bone& b : sk.getBones()) {
        put(b.x);
        put(b.y);
        put(b.rotation);
        put(b.scaleX);
        put(b.scaleY);
    }
    for (const Slot& s : sk.getSlots()) {
        bits.push_back(uint32_t(s.attachment));
        put(s.color.r);
        put(s.color.g);
        put(s.color.b);
        put(s.color.a);
    }
    return bits;
}

}  // namespace

TEST(SkeletonPose, TheKeptStartingPoseGivesWhatTheSetupPoseAndTheWholeAnimationGive) {
    // Held lists (one key at 0) beside moving ones in one timeline, a single key after 0 (the
    // setup value stands before it), stepped keys, slot keys held and moving, an animation
    // without keys.
    auto read = withAnimations(
        "{\"mixed\":{\"bones\":{"
        "\"arm\":{\"rotate\":[{\"time\":0,\"angle\":30},{\"time\":1,\"angle\":-170}],"
        "\"translate\":[{\"time\":0.5,\"x\":4,\"y\":-2}],\"scale\":[{\"time\":0,\"x\":2,\"y\":0.5}]},"
        "\"hand\":{\"scale\":[{\"time\":0,\"x\":1.5,\"y\":1.5}],\"rotate\":[{\"time\":0,\"angle\":12}],"
        "\"translate\":[{\"time\":0.4,\"x\":-3,\"y\":7}]}},"
        "\"slots\":{\"tip\":{\"attachment\":[{\"time\":0,\"name\":\"red\"}],\"color\":[{\"time\":0,\"color\":\"ffffff40\"}]},"
        "\"body\":{\"color\":[{\"time\":0,\"color\":\"ff000080\"},{\"time\":1,\"color\":\"00ff00ff\"}]}}},"
        "\"stepped\":{\"bones\":{\"hand\":{\"rotate\":[{\"time\":0,\"angle\":10,\"curve\":\"stepped\"},"
        "{\"time\":0.5,\"angle\":20}]},\"arm\":{\"scale\":[{\"time\":0,\"x\":3,\"y\":3}]}},"
        "\"slots\":{\"tip\":{\"attachment\":[{\"time\":0,\"name\":\"red\"},{\"time\":0.5,\"name\":null},"
        "{\"time\":0.75,\"name\":\"green\"}]}}},"
        "\"held\":{\"bones\":{\"root\":{\"translate\":[{\"time\":0,\"x\":1,\"y\":1}]}},"
        "\"slots\":{\"body\":{\"attachment\":[{\"time\":0,\"name\":null}]},"
        "\"tip\":{\"color\":[{\"time\":0.5,\"color\":\"00000080\"}]}}},"
        "\"empty\":{}}");
    ASSERT_TRUE(read);
    // A copy where two timelines key one bone and two one slot: the later wins, so the
    // animation must be applied whole.
    auto copy = std::make_shared<SkeletonData>();
    copy->name = read->name;
    copy->bones = read->bones;
    copy->slots = read->slots;
    copy->animations = read->animations;
    copy->setAtlas(read->getAtlas());
    for (SkeletonClip& clip : copy->animations) {
        if (clip.name != "stepped") continue;
        BoneTimeline again = clip.bones[0];
        for (AngleKey& k : again.rotate) k.angle += 5.f;
        clip.bones.push_back(again);
        SlotTimeline slotAgain = clip.slots[0];
        slotAgain.attachment = {AttachmentKey{0.f, 1}};
        clip.slots.push_back(slotAgain);
    }
    const float times[] = {0.f, 0.25f, 0.5f, 0.6f, 0.75f, 0.999f, 1.f, 2.f, -1.f, std::nanf("")};
    const char* order[] = {"mixed", "stepped", "mixed", "held", "empty", "held", "stepped", "stepped", "mixed"};
    for (std::shared_ptr<const SkeletonData> data : {read, std::shared_ptr<const SkeletonData>(copy)}) {
        Skeleton kept(data), other(data);
        // A clip that is not the data's (never kept: the next one may be another at its
        // address, as here) goes the same way.
        SkeletonClip foreign;
        for (const char* name : order) {
            const SkeletonClip* clip = data->findAnimation(name);
            ASSERT_NE(clip, nullptr);
            foreign = *clip;
            for (const float t : times) {
                SCOPED_TRACE(std::string(name) + " at " + std::to_string(t) + (data == read ? "" : " (copy)"));
                Skeleton fresh(data);
                fresh.setToSetupPose();
                clip->apply(fresh, t);
                // Changes by hand between poses are undone as setToSetupPose undoes them.
                kept.getBones()[1].x = 99.f;
                kept.getSlots()[0].attachment = -1;
                kept.getSlots()[1].color = Color4F(0.f, 0.f, 0.f, 0.f);
                kept.setToSetupPoseAndApply(*clip, t);
                EXPECT_EQ(poseBits(kept), poseBits(fresh));
                other.setToSetupPoseAndApply(foreign, t);
                EXPECT_EQ(poseBits(other), poseBits(fresh));
            }
        }
        // Tracks: the first over the kept pose, the others whole over it, and no track at all.
        Skeleton fresh(data);
        AnimationState state;
        state.apply(kept);
        fresh.setToSetupPose();
        EXPECT_EQ(poseBits(kept), poseBits(fresh));
        ASSERT_TRUE(state.setAnimation(2, data->findAnimation("stepped"), true));
        ASSERT_TRUE(state.setAnimation(5, data->findAnimation("mixed"), true));
        for (int step = 0; step < 12; ++step) {
            state.update(0.13f);
            state.apply(kept);
            fresh.setToSetupPose();
            data->findAnimation("stepped")->apply(fresh, state.getCurrent(2)->time);
            data->findAnimation("mixed")->apply(fresh, state.getCurrent(5)->time);
            EXPECT_EQ(poseBits(kept), poseBits(fresh)) << "step " << step;
        }
    }
}
