/*
 * Checks how shape definitions in a plist become Box2D fixtures. Tests load a file or a text into
 * the shared ShapeCache, ask it to add a named shape to a body, and read the result back through
 * Box2D: counts, settings, vertices, mass and hit tests. Polygons or fixtures the cache turns down
 * are seen through their log lines, so a ScopedLogCapture has to exist before the load that writes
 * them. The cache outlives each test, which is why the fixture resets it on both sides, while the
 * world is new each time.
 */
#include "physics/shape_cache.h"

#include "base/log.h"
#include "platform/file_utils.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kit;

namespace {

const std::string kData = std::string(SKYHOP_TEST_SOURCE_DIR) + "/data/";

class ShapeCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Bad shapes are loaded on purpose here; this keeps their log lines off stderr, while
        // ScopedLogCapture still sees them.
        setLogToStderr(false);
        cache = ShapeCache::getInstance();
        // The cache remembers which files it has read. Without the reset, a later load of
        // shapes.plist would be skipped and its rejection lines would not be logged again.
        cache->reset();
        world = std::make_unique<b2World>(b2Vec2(0, -15));
    }
    void TearDown() override {
        cache->reset();
        setLogToStderr(true);
    }
    // The body sits at the origin without rotation, so its local coordinates are also world
    // coordinates. The world owns it.
    b2Body* newBody(b2BodyType type = b2_staticBody) {
        b2BodyDef def;
        def.type = type;
        return world->CreateBody(&def);
    }
    static std::vector<b2Fixture*> fixturesOf(b2Body* body) {
        std::vector<b2Fixture*> out;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) out.push_back(f);
        std::reverse(out.begin(), out.end());  // Box2D prepends; back to creation order
        return out;
    }
    static std::vector<b2Vec2> verticesOf(const b2Fixture* f) {
        // The cast is unchecked: the fixture must hold a polygon, so callers use this on fixtures
        // they expect to be polygons. The vertices are in metres, local to the body.
        auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
        return std::vector<b2Vec2>(poly->m_vertices, poly->m_vertices + poly->m_count);
    }
    // Whether the polygon has exactly these vertices (any rotation of the same ring).
    static bool sameRing(const std::vector<b2Vec2>& got, const std::vector<b2Vec2>& want) {
        if (got.size() != want.size()) return false;
        // Tries each vertex of got as the start. For want {a, b, c} and got {b, c, a} the match
        // comes at start 2. The direction is kept, so a ring wound the other way fails, and two
        // empty rings do not match either.
        for (size_t start = 0; start < got.size(); ++start) {
            bool all = true;
            for (size_t i = 0; i < want.size() && all; ++i) {
                const b2Vec2 d = got[(start + i) % got.size()] - want[i];
                all = std::fabs(d.x) < 1e-5f && std::fabs(d.y) < 1e-5f;
            }
            if (all) return true;
        }
        return false;
    }

    ShapeCache* cache = nullptr;
    std::unique_ptr<b2World> world;
};

TEST_F(ShapeCacheTest, FixturesCarryTheirSettingsInMetres) {
    ASSERT_TRUE(cache->addShapesWithFile(kData + "shapes.plist"));
    EXPECT_FLOAT_EQ(cache->getPtmRatio(), 32.f);
    // Dynamic, because Box2D gives a static body a mass of 0 and the mass check below needs a real
    // one.
    b2Body* body = newBody(b2_dynamicBody);
    // Each polygon becomes a Box2D fixture of its own: two from the first fixture in the file plus
    // the circle make 3.
    EXPECT_EQ(cache->addFixturesToBody(body, "block"), 3);
    const auto fx = fixturesOf(body);
    ASSERT_EQ(fx.size(), 3u);

    // Both polygons of the first fixture share its settings.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fx[i]->GetType(), b2Shape::e_polygon);
        EXPECT_FLOAT_EQ(fx[i]->GetDensity(), 2.5f);
        EXPECT_FLOAT_EQ(fx[i]->GetFriction(), 0.7f);
        EXPECT_FLOAT_EQ(fx[i]->GetRestitution(), 0.1f);
        EXPECT_EQ(fx[i]->GetFilterData().categoryBits, 2);
        // 65533 is all 16 mask bits except 2, the category of these same fixtures. It does not fit
        // a signed 16-bit value, so the mask has to be read as unsigned.
        EXPECT_EQ(fx[i]->GetFilterData().maskBits, 65533);
        EXPECT_EQ(fx[i]->GetFilterData().groupIndex, -3);
        EXPECT_FALSE(fx[i]->IsSensor());
    }
    // Compared as rings because Box2D rebuilds a polygon as a hull and may start it at another
    // corner.
    EXPECT_TRUE(sameRing(verticesOf(fx[0]), {{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
    EXPECT_TRUE(sameRing(verticesOf(fx[1]), {{0, 1}, {1, 2}, {0, 2}}));

    EXPECT_EQ(fx[2]->GetType(), b2Shape::e_circle);
    auto* circle = static_cast<const b2CircleShape*>(fx[2]->GetShape());
    EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(circle->m_p.x, 0.25f);
    EXPECT_FLOAT_EQ(circle->m_p.y, -0.125f);
    EXPECT_TRUE(fx[2]->IsSensor());
    EXPECT_EQ(fx[2]->GetFilterData().categoryBits, 4);
    EXPECT_EQ(fx[2]->GetFilterData().maskBits, 1);
    EXPECT_FLOAT_EQ(fx[2]->GetDensity(), 1.f);
    EXPECT_FLOAT_EQ(fx[2]->GetRestitution(), 0.5f);

    // Mass follows from the densities (the sensor circle counts too in Box2D).
    const float expectedMass = 2.5f * (2.f * 1.f + 0.5f) + 1.f * b2_pi * 0.25f;
    // The areas are 2 for the rectangle, 0.5 for the triangle and about 0.785 for the circle, so
    // the mass is 2.5 * 2.5 + 0.785, about 7.035.
    EXPECT_NEAR(body->GetMass(), expectedMass, 1e-4f);

    EXPECT_EQ(cache->anchorPointForShape("block"), Vec2(0.5f, 0.25f));
    EXPECT_EQ(cache->anchorPointForShape("mixed"), Vec2(0.f, 1.f));
}

TEST_F(ShapeCacheTest, MissingSettingsTakeBox2dDefaultsAndClockwiseIsTurned) {
    ASSERT_TRUE(cache->addShapesWithFile(kData + "shapes.plist"));
    b2Body* body = newBody();
    ASSERT_EQ(cache->addFixturesToBody(body, "clockwise"), 1);
    b2Fixture* f = body->GetFixtureList();
    // Comparing with a fresh definition ties the test to the library's own defaults rather than to
    // copied numbers.
    const b2FixtureDef defaults;
    EXPECT_EQ(f->GetDensity(), defaults.density);
    EXPECT_EQ(f->GetFriction(), defaults.friction);
    EXPECT_EQ(f->GetFilterData().categoryBits, defaults.filter.categoryBits);
    EXPECT_EQ(f->GetFilterData().maskBits, defaults.filter.maskBits);
    EXPECT_FALSE(f->IsSensor());
    // The same square, wound counter-clockwise as Box2D needs (its normals point outwards).
    EXPECT_TRUE(sameRing(verticesOf(f), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // Box2D's polygon test calls a point outside once it lies beyond any edge normal, so normals
    // that pointed inwards would make the middle of the square fail.
    EXPECT_TRUE(f->TestPoint(b2Vec2(0.5f, 0.5f)));
    EXPECT_FALSE(f->TestPoint(b2Vec2(1.5f, 0.5f)));
}

TEST_F(ShapeCacheTest, BadPolygonsAndFixturesAreRejectedAtLoadWithALogLine) {
    ScopedLogCapture capture;
    // The load still succeeds with bad parts in the file: a rejected polygon or a skipped fixture
    // costs that part alone.
    ASSERT_TRUE(cache->addShapesWithFile(kData + "shapes.plist"));
    const std::string src = kData + "shapes.plist";
    EXPECT_TRUE(capture.contains(src + ": shape mixed, fixture 0: polygon 0 rejected: not convex"));
    EXPECT_TRUE(capture.contains(src + ": shape mixed, fixture 1: polygon 0 rejected: 9 vertices, more than 8"));
    EXPECT_TRUE(capture.contains(src + ": shape mixed, fixture 2: bad filter_categoryBits; fixture skipped"));
    EXPECT_TRUE(capture.contains(src + ": shape mixed, fixture 3: unknown fixture_type \"TRIANGLE\""));
    // What was good in the same shape stays: the triangle of fixture 0 and the last circle.
    b2Body* body = newBody();
    EXPECT_EQ(cache->addFixturesToBody(body, "mixed"), 2);
    const auto fx = fixturesOf(body);
    ASSERT_EQ(fx.size(), 2u);
    // File coordinates are divided by the ratio of 32: 100 becomes 3.125 m and 132 becomes 4.125
    // m.
    EXPECT_TRUE(sameRing(verticesOf(fx[0]), {{100 / 32.f, 0}, {132 / 32.f, 0}, {132 / 32.f, 1}}));
    EXPECT_EQ(fx[1]->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(fx[1]->GetShape()->m_radius, 0.25f);
}

// Builds a shapes file holding one polygon shape "p".
std::string onePolygon(const std::vector<std::pair<float, float>>& pts) {
    // Only the type and the polygon are written, so the remaining fixture settings are absent.
    // With a ratio of 32, a side of 32 in the file is one metre.
    std::string s = "<plist><dict><key>bodies</key><dict><key>p</key><dict><key>fixtures</key><array><dict>"
                    "<key>fixture_type</key><string>POLYGON</string><key>polygons</key><array><array>";
    // std::to_string writes six decimals, so a corner comes out as {10.000000,0.000000}.
    for (const auto& p : pts) s += "<string>{" + std::to_string(p.first) + "," + std::to_string(p.second) + "}</string>";
    s += "</array></array></dict></array></dict></dict><key>metadata</key><dict><key>format</key><integer>1</integer>"
         "<key>ptm_ratio</key><real>32</real></dict></dict></plist>";
    return s;
}

TEST_F(ShapeCacheTest, PolygonChecksTable) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> pts;
        const char* rejection;  // null: accepted
    };
    // The cases separate checks that could hide each other. The even bow tie has cross products
    // that sum to 0, so it has no area, while the uneven one sums to -256 and fails on convexity.
    // The pentagram turns the same way at all five corners, so a corner-by-corner test would pass
    // it and only a crossing test finds it. A vertex in the middle of a straight side is allowed.
    const std::vector<Case> cases = {
        {"square", {{0, 0}, {32, 0}, {32, 32}, {0, 32}}, nullptr},
        {"square clockwise", {{0, 0}, {0, 32}, {32, 32}, {32, 0}}, nullptr},
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}, nullptr},
        {"octagon (8 vertices)", {{10, 0}, {20, 0}, {30, 10}, {30, 20}, {20, 30}, {10, 30}, {0, 20}, {0, 10}}, nullptr},
        {"straight midpoint", {{0, 0}, {16, 0}, {32, 0}, {32, 32}, {0, 32}}, nullptr},
        {"dart (concave)", {{0, 0}, {32, 16}, {0, 32}, {8, 16}}, "not convex"},
        {"L shape", {{0, 0}, {32, 0}, {32, 8}, {8, 8}, {8, 32}, {0, 32}}, "not convex"},
        {"bow tie", {{0, 0}, {32, 40}, {32, 0}, {0, 32}}, "not convex"},
        {"even bow tie", {{0, 0}, {32, 32}, {32, 0}, {0, 32}}, "no area"},  // its two halves cancel
        {"pentagram", {{16, 32}, {25.4f, 3}, {1, 21}, {31, 21}, {6.6f, 3}}, "crosses itself"},
        {"spike back", {{0, 0}, {32, 0}, {16, 0}, {16, 16}}, "not convex"},
        {"nine vertices", {{10, 0}, {20, 0}, {30, 10}, {30, 20}, {20, 30}, {10, 30}, {0, 20}, {0, 10}, {5, 2}}, "more than 8"},
        {"two points", {{0, 0}, {10, 0}}, "fewer than 3"},
        {"flat", {{0, 0}, {10, 0}, {20, 0}}, "no area"},
        {"repeated vertex", {{0, 0}, {10, 0}, {10, 0}, {0, 10}}, "two vertices at one place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the name p, so the shape from the case before has to go first.
        cache->reset();
        ScopedLogCapture capture;
        const std::string text = onePolygon(c.pts);
        // Loading returns true even when the only polygon is rejected; the refusal shows in the
        // log and in the fixture count of 0.
        ASSERT_TRUE(cache->addShapesWithData(text.data(), text.size(), "table"));
        b2Body* body = newBody();
        const int made = cache->addFixturesToBody(body, "p");
        if (c.rejection) {
            EXPECT_EQ(made, 0);
            EXPECT_TRUE(capture.contains(std::string("polygon 0 rejected: ")));
            EXPECT_TRUE(capture.contains(c.rejection)) << "log lacks \"" << c.rejection << "\"";
        } else {
            EXPECT_EQ(made, 1);
            EXPECT_FALSE(capture.contains("rejected"));
            // The polygon covers what it was drawn to cover: its centroid is inside it.
            b2Vec2 sum(0, 0);
            // The mean of the corners, in metres, lies inside any convex polygon with area: for
            // the square it is (0.5, 0.5). A ring turned wrongly or scaled wrongly would miss it.
            for (const auto& p : c.pts) sum += b2Vec2(p.first / 32.f, p.second / 32.f);
            sum *= 1.f / c.pts.size();
            EXPECT_TRUE(body->GetFixtureList()->TestPoint(sum));
        }
        world->DestroyBody(body);
    }
}

TEST_F(ShapeCacheTest, UnknownNamesAndBadFilesAddNothing) {
    ASSERT_TRUE(cache->addShapesWithFile(kData + "shapes.plist"));
    ScopedLogCapture capture;
    b2Body* body = newBody();
    EXPECT_EQ(cache->addFixturesToBody(body, "wall9_left"), 0);
    EXPECT_EQ(body->GetFixtureList(), nullptr);
    EXPECT_TRUE(capture.contains("ShapeCache: unknown shape wall9_left"));
    // An unknown shape gives a default Vec2 and a log line, so the caller gets a usable value.
    EXPECT_EQ(cache->anchorPointForShape("nope"), Vec2());
    EXPECT_TRUE(capture.contains("ShapeCache: unknown shape nope"));
    // A null body is turned down with 0 even though the shape exists.
    EXPECT_EQ(cache->addFixturesToBody(nullptr, "block"), 0);

    // Each text breaks one thing: no metadata, a format other than 1, a ratio of 0, by which
    // lengths could not be divided, and text that is not a plist at all.
    const std::string noMeta = "<plist><dict><key>bodies</key><dict/></dict></plist>";
    const std::string badFormat = "<plist><dict><key>bodies</key><dict/><key>metadata</key><dict>"
                                  "<key>format</key><integer>2</integer><key>ptm_ratio</key><real>32</real></dict></dict></plist>";
    const std::string zeroRatio = "<plist><dict><key>bodies</key><dict/><key>metadata</key><dict>"
                                  "<key>format</key><integer>1</integer><key>ptm_ratio</key><real>0</real></dict></dict></plist>";
    const std::string notPlist = "{\"bodies\": {}}";
    for (const std::string* text : {&noMeta, &badFormat, &zeroRatio, &notPlist}) {
        // Cleared so that each bad text has to produce its own log line.
        capture.clear();
        EXPECT_FALSE(cache->addShapesWithData(text->data(), text->size(), "bad"));
        EXPECT_TRUE(capture.contains("ShapeCache: ")) << *text;
    }
    EXPECT_FALSE(cache->addShapesWithFile("no_such_shapes.plist"));
    // The good shapes read before are still there.
    EXPECT_TRUE(cache->hasShape("block"));
}

TEST_F(ShapeCacheTest, AFileIsReadOnceAndLaterFilesReplaceNames) {
    ScopedLogCapture capture;
    ASSERT_TRUE(cache->addShapesWithFile(kData + "shapes.plist"));
    const size_t linesAfterFirst = capture.lines().size();
    ASSERT_TRUE(cache->addShapesWithFile(kData + "shapes.plist"));  // each play field asks again
    // Reading this file logs rejections for the shape mixed, so an unchanged line count shows that
    // the second call did not parse it again.
    EXPECT_EQ(capture.lines().size(), linesAfterFirst);

    const std::string other = onePolygon({{0, 0}, {64, 0}, {0, 64}});
    std::string renamed = other;
    // The key with its tags is 12 characters long: 5 for the opening tag, 1 for the name and 6 for
    // the closing tag.
    renamed.replace(renamed.find("<key>p</key>"), 12, "<key>block</key>");
    ASSERT_TRUE(cache->addShapesWithData(renamed.data(), renamed.size(), "second"));
    EXPECT_TRUE(capture.contains("ShapeCache: second replaces shape block"));
    b2Body* body = newBody();
    // One fixture instead of the earlier three: the new shape replaces the old one whole and is
    // not merged with it.
    EXPECT_EQ(cache->addFixturesToBody(body, "block"), 1);
}

TEST_F(ShapeCacheTest, AddingDuringAWorldStepIsRefused) {
    ASSERT_TRUE(cache->addShapesWithFile(kData + "shapes.plist"));
    struct Listener : b2ContactListener {
        b2Body* target = nullptr;
        // Starts at -1 to tell "no contact yet" from a call that made 0 fixtures.
        int made = -1;
        // Box2D calls this from inside Step, while the world is locked and fixtures must not be
        // created.
        void BeginContact(b2Contact*) override { made = ShapeCache::getInstance()->addFixturesToBody(target, "block"); }
    } listener;
    world->SetContactListener(&listener);
    b2Body* ground = newBody();
    b2PolygonShape box;
    box.SetAsBox(5, 0.5f);
    ground->CreateFixture(&box, 0);
    b2Body* ball = newBody(b2_dynamicBody);
    // The ball's lowest point is at 0.7 and the ground's top at 0.5, so at a gravity of 15 it
    // falls the 0.2 m in about ten steps.
    ball->SetTransform(b2Vec2(0, 1.2f), 0);
    b2CircleShape c;
    c.m_radius = 0.5f;
    ball->CreateFixture(&c, 1);
    listener.target = ground;
    ScopedLogCapture capture;
    // Stops at the first contact; 60 steps are just a limit that keeps a missed contact from
    // looping forever.
    for (int i = 0; i < 60 && listener.made < 0; ++i) world->Step(1 / 60.f, 8, 1);
    EXPECT_EQ(listener.made, 0);
    EXPECT_TRUE(capture.contains("while the world steps"));
    // The listener is a local and dies before the fixture's world, so the world must let go of it.
    world->SetContactListener(nullptr);
}

TEST_F(ShapeCacheTest, ShippedWallShapesLoadWhole) {
    // FileUtils is one shared instance, so settings left by other tests are cleared before the
    // root is pointed at the shipped assets.
    FileUtils::getInstance()->resetToDefaults();
    FileUtils::getInstance()->setResourceRoot(SKYHOP_TEST_ASSETS);
    if (!FileUtils::getInstance()->isFileExist("physics_wall.plist")) GTEST_SKIP() << "assets not generated";
    ScopedLogCapture capture;
    ASSERT_TRUE(cache->addShapesWithFile("physics_wall.plist"));
    // A true result does not rule out dropped parts, so the log is searched for the words used
    // when a polygon is rejected or a fixture is skipped.
    EXPECT_FALSE(capture.contains("rejected"));
    EXPECT_FALSE(capture.contains("skipped"));
    for (int i = 1; i <= 4; ++i) {
        for (const char* side : {"_left", "_right"}) {
            const std::string name = "wall" + std::to_string(i) + side;
            SCOPED_TRACE(name);
            b2Body* body = newBody();
            EXPECT_GT(cache->addFixturesToBody(body, name), 0);
        }
    }
    FileUtils::getInstance()->resetToDefaults();
}

}  // namespace
