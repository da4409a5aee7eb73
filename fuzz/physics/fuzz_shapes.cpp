// Shapes-file reader: any input loads or fails cleanly, and every shape it accepts can be added to
// a body and simulated without Box2D meeting a shape it cannot handle.
#include "base/log.h"
#include "physics/shape_cache.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kit::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::ShapeCache* cache = kit::ShapeCache::getInstance();
    cache->reset();
    if (!cache->addShapesWithData(reinterpret_cast<const char*>(data), size, "fuzz")) return 0;

    b2World world(b2Vec2(0.f, -15.f));
    b2BodyDef ground;
    b2Body* floor = world.CreateBody(&ground);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-50.f, 0.f), b2Vec2(50.f, 0.f));
    floor->CreateFixture(&edge, 0.f);
    int bodies = 0;
    for (const std::string& name : cache->shapeNames()) {
        if (bodies == 8) break;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(0.f, 2.f + 3.f * bodies++);
        b2Body* body = world.CreateBody(&def);
        cache->addFixturesToBody(body, name);
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (f->GetType() != b2Shape::e_polygon) continue;
            const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
            // Box2D replaces a polygon it cannot build with a 2 m box; the loader must have caught it.
            if (poly->m_count < 3 || !std::isfinite(poly->m_centroid.x) || !std::isfinite(poly->m_centroid.y))
                std::abort();
        }
    }
    for (int i = 0; i < 10; ++i) world.Step(1.f / 60.f, 8, 1);
    return 0;
}
