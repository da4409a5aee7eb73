/*
 * Checks the Box2D debug drawing by replacing its emit hooks with a recorder, so shapes, positions
 * and colours can be compared as plain data. The fixture builds a static box, a dynamic ball and a
 * joint between them; a test sets flags, calls DebugDraw on the world and reads what was recorded.
 * The world is never stepped, so the bodies stay exactly where they were placed. The last test
 * uses the unmodified drawer and counts the renderer's vertices instead.
 */
#include "physics/debug_draw.h"

#include "physics/box2d_helpers.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kit;

namespace {

// One recorded emit call, in layer points: the ratio and the layer transform are already applied
// when a hook receives its values.
struct Primitive {
    enum Kind { Polygon, Circle, Line, Rect } kind;
    std::vector<Vec2> points;  // polygon corners, circle centre, line ends, rect corners
    float radius = 0;
    bool filled = false;
    Color4F color;  // the fill for filled shapes, else the stroke
};

// Keeps primitives in the order they were emitted. The list grows across DebugDraw calls, so a
// test that draws more than once clears it in between.
class RecordingDraw : public PhysicsDebugDraw {
public:
    using PhysicsDebugDraw::PhysicsDebugDraw;
    std::vector<Primitive> drawn;
    size_t count(Primitive::Kind k) const {
        size_t n = 0;
        for (const auto& p : drawn) n += p.kind == k;
        return n;
    }

protected:
    // A polygon counts as filled when its fill has any alpha. An outline arrives with a fill alpha
    // of 0 and is recorded with its border colour instead.
    void emitPolygon(const Vec2* points, size_t n, const Color4F& fill, const Color4F& border) override {
        drawn.push_back({Primitive::Polygon, std::vector<Vec2>(points, points + n), 0, fill.a > 0, fill.a > 0 ? fill : border});
    }
    void emitCircle(const Vec2& c, float r, const Color4F& color, bool filled) override {
        drawn.push_back({Primitive::Circle, {c}, r, filled, color});
    }
    void emitLine(const Vec2& a, const Vec2& b, const Color4F& color) override {
        drawn.push_back({Primitive::Line, {a, b}, 0, false, color});
    }
    void emitRect(const Vec2& a, const Vec2& b, const Color4F& color) override {
        drawn.push_back({Primitive::Rect, {a, b}, 0, true, color});
    }
};

// Ignores the order of the points, so a test does not depend on which corner a polygon starts from
// or on its winding.
bool hasPoint(const std::vector<Vec2>& pts, const Vec2& p) {
    for (const auto& q : pts)
        if (q.fuzzyEquals(p, 1e-3f)) return true;
    return false;
}

class DebugDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<b2World>(b2Vec2(0, -15));
        b2BodyDef boxDef;
        boxDef.position.Set(2, 3);
        box = world->CreateBody(&boxDef);
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.25f);
        box->CreateFixture(&shape, 0);
        b2BodyDef ballDef;
        ballDef.type = b2_dynamicBody;
        ballDef.position.Set(5, 1);
        ball = world->CreateBody(&ballDef);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        ball->CreateFixture(&circle, 1);
        // The joint runs between the two centres, which gives the joint flag a line with known
        // ends.
        const b2DistanceJointDef jd =
            rigidDistanceJointDef(box, ball, box->GetWorldCenter(), ball->GetWorldCenter(), false);
        world->CreateJoint(&jd);
        draw.setTransform(AffineTransform::translation(0, 120));  // the play field sits at y = 120
        world->SetDebugDraw(&draw);
    }
    // The world holds only a raw pointer to the drawer, so it is detached before either is
    // destroyed.
    void TearDown() override { world->SetDebugDraw(nullptr); }

    RecordingDraw draw{32.f};
    std::unique_ptr<b2World> world;
    b2Body* box = nullptr;
    b2Body* ball = nullptr;
};

// A Box2D drawer starts with no flags set, so attaching one must not draw anything by itself.
TEST_F(DebugDrawTest, NothingIsDrawnWithoutFlags) {
    EXPECT_EQ(draw.GetFlags(), 0u);
    world->DebugDraw();
    EXPECT_TRUE(draw.drawn.empty());
}

TEST_F(DebugDrawTest, ShapesAreDrawnInLayerPointsAtTheRatio) {
    draw.SetFlags(b2Draw::e_shapeBit);
    world->DebugDraw();
    ASSERT_EQ(draw.count(Primitive::Polygon), 1u);
    const Primitive* poly = nullptr;
    for (const auto& p : draw.drawn)
        if (p.kind == Primitive::Polygon) poly = &p;
    ASSERT_EQ(poly->points.size(), 4u);
    // Box at (2, 3) m, half size (0.5, 0.25) m: x 48..80, y 88..104, moved up by the layer's 120.
    for (const Vec2& corner : {Vec2(48, 208), Vec2(80, 208), Vec2(80, 224), Vec2(48, 224)})
        EXPECT_TRUE(hasPoint(poly->points, corner)) << corner.x << "," << corner.y;
    EXPECT_TRUE(poly->filled);
    EXPECT_FLOAT_EQ(poly->color.a, 0.5f);

    // The ball: a filled and an outlined circle of radius 16 at (160, 152), and its axis.
    std::vector<const Primitive*> circles;
    for (const auto& p : draw.drawn)
        if (p.kind == Primitive::Circle) circles.push_back(&p);
    ASSERT_EQ(circles.size(), 2u);
    for (const Primitive* c : circles) {
        EXPECT_TRUE(c->points[0].fuzzyEquals(Vec2(160, 152), 1e-3f));
        EXPECT_FLOAT_EQ(c->radius, 16.f);
    }
    // Exactly one of the two circles is filled; which comes first is left open.
    EXPECT_NE(circles[0]->filled, circles[1]->filled);
    ASSERT_EQ(draw.count(Primitive::Line), 1u);
    for (const auto& p : draw.drawn)
        if (p.kind == Primitive::Line) {
            EXPECT_TRUE(p.points[0].fuzzyEquals(Vec2(160, 152), 1e-3f));
            EXPECT_TRUE(p.points[1].fuzzyEquals(Vec2(176, 152), 1e-3f));  // angle 0: axis along +x
        }
}

// Polygon and circle counts are exact, while lines have only a lower bound. Combined flags add up:
// shapes give 1 polygon and boxes give 2, hence 3 in the last case.
TEST_F(DebugDrawTest, EachFlagDrawsItsOwnPart) {
    struct Case {
        uint32 flags;
        size_t polygons, circles, minLines;
    };
    // Joints: the anchor line; aabbs: one outline per fixture; centres: two axes per body.
    const std::vector<Case> cases = {
        {b2Draw::e_jointBit, 0, 0, 1},
        {b2Draw::e_aabbBit, 2, 0, 0},
        {b2Draw::e_centerOfMassBit, 0, 0, 4},
        {b2Draw::e_shapeBit | b2Draw::e_aabbBit, 3, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        draw.drawn.clear();
        draw.SetFlags(c.flags);
        world->DebugDraw();
        EXPECT_EQ(draw.count(Primitive::Polygon), c.polygons);
        EXPECT_EQ(draw.count(Primitive::Circle), c.circles);
        EXPECT_GE(draw.count(Primitive::Line), c.minLines);
    }

    // The line must join both body centres: the box at (2 * 32, 3 * 32 + 120) = (64, 216) and the
    // ball at (5 * 32, 1 * 32 + 120) = (160, 152).
    draw.drawn.clear();
    draw.SetFlags(b2Draw::e_jointBit);
    world->DebugDraw();
    bool anchorLine = false;
    for (const auto& p : draw.drawn)
        if (p.kind == Primitive::Line && hasPoint(p.points, Vec2(64, 216)) && hasPoint(p.points, Vec2(160, 152)))
            anchorLine = true;
    EXPECT_TRUE(anchorLine);

    draw.drawn.clear();
    draw.SetFlags(b2Draw::e_aabbBit);
    world->DebugDraw();
    for (const auto& p : draw.drawn) {
        ASSERT_EQ(p.kind, Primitive::Polygon);
        EXPECT_FALSE(p.filled);  // outlines only
    }
}

TEST_F(DebugDrawTest, LayerScaleAndPositionApply) {
    // The scale acts first and the offset second, so the offset itself is not doubled. The ball's
    // centre goes from (160, 32) to (320, 64) and then moves by (10, 20); its radius of 16 becomes
    // 32.
    draw.setTransform(AffineTransform::translation(10, 20).concat(AffineTransform::scale(2, 2)));
    draw.SetFlags(b2Draw::e_shapeBit);
    world->DebugDraw();
    for (const auto& p : draw.drawn)
        if (p.kind == Primitive::Circle) {
            EXPECT_TRUE(p.points[0].fuzzyEquals(Vec2(10 + 320, 20 + 64), 1e-3f));
            EXPECT_FLOAT_EQ(p.radius, 32.f);
        }
    // A new ratio takes effect at once and keeps the transform: 1 m is 16 points, doubled to 32,
    // then offset to (42, 52).
    draw.setRatio(16.f);
    EXPECT_TRUE(draw.toPoints(b2Vec2(1, 1)).fuzzyEquals(Vec2(42, 52), 1e-4f));
}

// Runs the same world through two renderer frames, first without flags and then with shapes, so
// the vertices of the second can only come from the flag.
TEST(DebugDrawRenderer, DrawsThroughTheRendererOnlyWhenFlagged) {
    b2World world(b2Vec2(0, -15));
    b2BodyDef def;
    def.position.Set(3, 3);  // on screen: nothing culled
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(1, 1);
    body->CreateFixture(&shape, 0);
    PhysicsDebugDraw draw(32.f);
    world.SetDebugDraw(&draw);
    Renderer* r = Renderer::getInstance();

    r->beginFrame(Size(320, 480), Size(640, 960));
    world.DebugDraw();
    r->endFrame();
    EXPECT_EQ(r->getFrameStats().vertices, 0u);

    draw.SetFlags(b2Draw::e_shapeBit);
    r->beginFrame(Size(320, 480), Size(640, 960));
    world.DebugDraw();
    r->endFrame();
    // A filled quad (4 vertices) and its four border lines (4 each).
    EXPECT_EQ(r->getFrameStats().vertices, 20u);
    EXPECT_GE(r->getFrameStats().drawCalls, 1u);
    // The drawer was declared after the world and is destroyed before it, so the world must let go
    // of the pointer here.
    world.SetDebugDraw(nullptr);
}

}  // namespace
