/*
 * Reads collision shapes from property lists, checks them and puts them on Box2D bodies.
 * addShapesWithFile finds and loads the text, addShapesWithData parses it, and addShapes builds
 * the shapes, turning points into metres with the file's own ptm_ratio. Bad metadata or a missing
 * bodies dictionary refuses the whole file, while an error deeper down drops only the part
 * concerned. addFixturesToBody later creates fixtures from a stored shape, and can do so for many
 * bodies.
 */
#include "physics/shape_cache.h"

#include "base/array.h"
#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/log.h"
#include "base/text.h"
#include "base/value.h"
#include "platform/file_utils.h"
#include "platform/plist.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kit {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Far beyond any picture (points); keeps the geometry sums finite.
constexpr float kMaxCoordinate = 1e6f;

// A number however the file spells it: <real>, <integer> or a text.
bool readNumber(const Ref* obj, double* out) {
    // dynamic_cast of a null pointer gives null, so a missing value falls through to the last
    // branch and returns false. Callers can therefore pass the result of objectForKey unchecked.
    if (auto* d = dynamic_cast<const Double*>(obj)) {
        *out = d->getValue();
    } else if (auto* i = dynamic_cast<const Integer*>(obj)) {
        *out = static_cast<double>(i->getValue());
    } else if (auto* s = dynamic_cast<const String*>(obj)) {
        if (!text::parseNumber(s->getString(), out)) return false;
    } else {
        return false;
    }
    // Infinities and NaN are refused here, so the callers' range checks deal with finite numbers.
    // out may have been written even when the result is false.
    return std::isfinite(*out);
}

// Takes a Bool, then a number in any spelling readNumber knows (0 is false, the rest true), then
// the exact texts true and false. Anything else, null included, fails.
bool readFlag(const Ref* obj, bool* out) {
    if (auto* b = dynamic_cast<const Bool*>(obj)) {
        *out = b->getValue();
        return true;
    }
    double v;
    if (!readNumber(obj, &v)) {
        if (auto* s = dynamic_cast<const String*>(obj)) {
            // The comma operator stores the flag and then yields true as the return value.
            if (s->getString() == "true") return *out = true, true;
            if (s->getString() == "false") return *out = false, true;
        }
        return false;
    }
    *out = v != 0.0;
    return true;
}

bool readPoint(const Ref* obj, Vec2* out) {
    auto* s = dynamic_cast<const String*>(obj);
    // The limit applies to the points as the file gives them, before the division by the ratio.
    // NaN fails it as well, since comparisons with NaN are false.
    return s && plist::parsePoint(s->getString(), out) && std::fabs(out->x) <= kMaxCoordinate &&
           std::fabs(out->y) <= kMaxCoordinate;
}

// Positive when b points to the left of a: (1,0) and (0,1) give 1.
float cross(const b2Vec2& a, const b2Vec2& b) { return a.x * b.y - a.y * b.x; }

// Checks a polygon (metres) the way Box2D needs it and puts it counter-clockwise. Box2D would
// silently take the convex hull of a concave outline, or a 2 m box for a degenerate one; either
// would give the wall a shape that differs from its picture.
bool checkPolygon(std::vector<b2Vec2>* pts, std::string* why) {
    const size_t n = pts->size();
    if (n < 3) return *why = "fewer than 3 vertices", false;
    if (n > static_cast<size_t>(b2_maxPolygonVertices))
        return *why = std::to_string(n) + " vertices, more than " + std::to_string(b2_maxPolygonVertices), false;
    // Box2D merges vertices closer than half its linear slop, which would leave fewer corners than
    // the file lists. All pairs are compared, not just neighbours.
    const float weld = 0.5f * b2_linearSlop;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (b2DistanceSquared((*pts)[i], (*pts)[j]) < weld * weld) return *why = "two vertices at one place", false;
    // Sums twice the signed area, positive for a counter-clockwise outline. The unit square (0,0),
    // (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, an area of 1.
    double area2 = 0.0;
    for (size_t i = 0; i < n; ++i) area2 += cross((*pts)[i], (*pts)[(i + 1) % n]);
    if (!std::isfinite(area2)) return *why = "coordinates out of range", false;
    if (std::fabs(area2) * 0.5 <= static_cast<double>(b2_linearSlop) * b2_linearSlop)
        return *why = "no area", false;
    // Has to come before the turn test, which expects left turns; a clockwise outline would fail
    // it at its first corner. The caller's vector keeps the new order.
    if (area2 < 0) std::reverse(pts->begin(), pts->end());
    // Convex and simple: every turn goes left (straight is allowed) and the turns add up to one
    // full circle; a star also turns only left but goes round twice.
    double turning = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // e1 and e2 are the edges that meet at vertex i + 1; the modulo closes the outline.
        const b2Vec2 e1 = (*pts)[(i + 1) % n] - (*pts)[i];
        const b2Vec2 e2 = (*pts)[(i + 2) % n] - (*pts)[(i + 1) % n];
        const float c = cross(e1, e2), d = b2Dot(e1, e2);
        const float scale = e1.Length() * e2.Length();
        // c divided by scale is the sine of the turn, so the tolerance is the same for long and
        // short edges.
        if (c < -1e-4f * scale) return *why = "not convex", false;
        // A sine near 0 fits both a straight run and a full reversal; the negative dot product
        // picks out the reversal.
        if (std::fabs(c) <= 1e-4f * scale && d < 0) return *why = "not convex (an edge turns back)", false;
        // atan2 gives the signed angle of the turn. A square adds four quarter turns, 360 degrees
        // in all, while a five-pointed star adds five turns of 144 degrees, which makes 720.
        turning += std::atan2(static_cast<double>(c), static_cast<double>(d));
    }
    // Negating the comparison makes a NaN sum fail too.
    if (!(std::fabs(turning - kTwoPi) <= 1e-3)) return *why = "not convex (the outline crosses itself)", false;
    return true;
}

}  // namespace

ShapeCache* ShapeCache::getInstance() {
    // Built on first use and not destroyed at exit, so code that runs late can still reach it.
    static ShapeCache* instance = new ShapeCache();
    return instance;
}

// Forgetting the loaded files as well lets addShapesWithFile read them again. Pointers obtained
// from getShape are invalid afterwards.
void ShapeCache::reset() {
    shapes_.clear();
    loadedFiles_.clear();
    ptmRatio_ = 32.f;
}

// The pointer leads into the cache itself and is good until reset. If a later file brings the same
// name, the shape behind the pointer changes.
const ShapeCache::Shape* ShapeCache::getShape(const std::string& shape) const {
    auto it = shapes_.find(shape);
    return it == shapes_.end() ? nullptr : &it->second;
}

std::vector<std::string> ShapeCache::shapeNames() const {
    std::vector<std::string> names;
    for (const auto& kv : shapes_) names.push_back(kv.first);
    return names;
}

bool ShapeCache::addShapesWithFile(const std::string& plistName) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string path = fu->fullPathForFilename(plistName);
    if (path.empty()) {
        log("ShapeCache: shapes file not found: %s", plistName.c_str());
        return false;
    }
    // The resolved path is the key, so two names that lead to one file count as the same. A
    // repeated call leaves both the shapes and ptmRatio_ alone.
    if (loadedFiles_.count(path)) return true;
    const std::string text = fu->getStringFromFile(path);
    if (!addShapesWithData(text.data(), text.size(), path)) return false;
    // Noted only after success, so a file that failed can be tried again.
    loadedFiles_.insert(path);
    return true;
}

bool ShapeCache::addShapesWithData(const char* data, size_t size, const std::string& sourceName) {
    // Has to outlive the call to addShapes, which reads the parsed objects and keeps copies of
    // their values.
    AutoreleasePool pool;
    std::string error;
    Dictionary* root = plist::parseDictionary(data, size, &error);
    if (!root) {
        log("ShapeCache: cannot read %s: %s", sourceName.c_str(), error.c_str());
        return false;
    }
    return addShapes(root, sourceName);
}

namespace {

// The numbers and the sensor flag of a fixture; false (logged) when one is present but bad.
bool readFixtureSettings(const Dictionary* fd, const std::string& where, ShapeCache::Fixture* fx) {
    // Absent settings keep Box2D's defaults; present ones must be valid.
    struct NumberField {
        const char* key;
        double low, high;
        bool integer;
        double value;
    };
    // Each entry starts with the value fx already has, so an absent key writes the same value
    // back. The results are fetched by index below, so the order of the rows matters.
    NumberField fields[] = {
        {"density", 0, 1e9, false, fx->density},
        {"friction", 0, 1e9, false, fx->friction},
        {"restitution", 0, 1e9, false, fx->restitution},
        {"filter_categoryBits", 0, 65535, true, static_cast<double>(fx->filter.categoryBits)},
        {"filter_maskBits", 0, 65535, true, static_cast<double>(fx->filter.maskBits)},
        {"filter_groupIndex", -32768, 32767, true, static_cast<double>(fx->filter.groupIndex)},
    };
    bool ok = true;
    for (auto& f : fields) {
        Ref* v = fd->objectForKey(f.key);
        if (!v) continue;
        // The integer rows also refuse fractions: 256.5 lies in range for a mask, but its floor is
        // 256.
        if (!readNumber(v, &f.value) || f.value < f.low || f.value > f.high ||
            (f.integer && f.value != std::floor(f.value))) {
            log("ShapeCache: %s: bad %s; fixture skipped", where.c_str(), f.key);
            ok = false;
            break;
        }
    }
    if (!ok) return false;
    // Nothing is stored until all six numbers have passed. The limits above match the 16-bit
    // filter types, so these casts do not wrap.
    fx->density = static_cast<float>(fields[0].value);
    fx->friction = static_cast<float>(fields[1].value);
    fx->restitution = static_cast<float>(fields[2].value);
    fx->filter.categoryBits = static_cast<uint16>(fields[3].value);
    fx->filter.maskBits = static_cast<uint16>(fields[4].value);
    fx->filter.groupIndex = static_cast<int16>(fields[5].value);
    if (Ref* sensor = fd->objectForKey("isSensor")) {
        if (!readFlag(sensor, &fx->isSensor)) {
            log("ShapeCache: %s: bad isSensor; fixture skipped", where.c_str());
            return false;
        }
    }
    return true;
}

// A CIRCLE fixture's radius and centre (points in the file, metres in fx).
bool readCircle(const Dictionary* fd, const std::string& where, float ptm, ShapeCache::Fixture* fx) {
    double radius = 0;
    Vec2 centre;
    // The radius is required and must be above zero, while the position may be left out.
    if (!readNumber(fd->objectForKey("circle_radius"), &radius) || !(radius > 0.0) ||
        radius > kMaxCoordinate) {
        log("ShapeCache: %s: bad circle_radius; fixture skipped", where.c_str());
        return false;
    }
    if (Ref* pos = fd->objectForKey("circle_position")) {
        if (!readPoint(pos, &centre)) {
            log("ShapeCache: %s: bad circle_position; fixture skipped", where.c_str());
            return false;
        }
    }
    fx->isCircle = true;
    // With a ratio of 32, a radius of 16 points becomes 0.5 m.
    fx->circle.m_radius = static_cast<float>(radius) / ptm;
    fx->circle.m_p.Set(centre.x / ptm, centre.y / ptm);
    return true;
}

// A POLYGON fixture's convex polygons; a bad polygon is skipped, and so is a fixture left without any.
bool readPolygons(const Dictionary* fd, const std::string& where, float ptm, ShapeCache::Fixture* fx) {
    auto* polygons = fd->objectForKeyAs<Array>("polygons");
    if (!polygons) {
        log("ShapeCache: %s: no polygons; fixture skipped", where.c_str());
        return false;
    }
    for (size_t pi = 0; pi < polygons->count(); ++pi) {
        auto* pts = dynamic_cast<const Array*>(polygons->objectAtIndex(pi));
        std::vector<b2Vec2> vertices;
        std::string why;
        bool good = pts != nullptr;
        if (!good) why = "not an array of points";
        // good is tested first, so a null pts is not dereferenced.
        for (size_t vi = 0; good && vi < pts->count(); ++vi) {
            Vec2 p;
            if (!readPoint(pts->objectAtIndex(vi), &p)) {
                why = "vertex " + std::to_string(vi) + " is not a point \"{x,y}\" within reach";
                good = false;
                break;
            }
            vertices.emplace_back(p.x / ptm, p.y / ptm);
        }
        // The vertices are in metres by now, as checkPolygon needs: it compares them with Box2D's
        // slop, which is a length in metres. It may also reverse them.
        if (good) good = checkPolygon(&vertices, &why);
        if (!good) {
            log("ShapeCache: %s: polygon %zu rejected: %s", where.c_str(), pi, why.c_str());
            continue;
        }
        b2PolygonShape poly;
        // Set builds a convex hull of its own and may start at another vertex. For an outline that
        // passed the check, the hull has the same shape.
        poly.Set(vertices.data(), static_cast<int32>(vertices.size()));
        fx->polygons.push_back(poly);
    }
    return !fx->polygons.empty();
}

// One fixture of a shape; false (logged) when it is skipped.
bool readFixture(const Dictionary* fd, const std::string& where, float ptm, ShapeCache::Fixture* fx) {
    if (!readFixtureSettings(fd, where, fx)) return false;
    auto* type = fd->objectForKeyAs<String>("fixture_type");
    // A type that is missing or not a text ends in the unknown branch below.
    const std::string typeName = type ? type->getString() : "";
    if (typeName == "CIRCLE") return readCircle(fd, where, ptm, fx);
    if (typeName == "POLYGON") return readPolygons(fd, where, ptm, fx);
    log("ShapeCache: %s: unknown fixture_type \"%s\"; fixture skipped", where.c_str(), typeName.c_str());
    return false;
}

}  // namespace

bool ShapeCache::addShapes(const Dictionary* root, const std::string& src) {
    const char* source = src.c_str();
    auto* metadata = root->objectForKeyAs<Dictionary>("metadata");
    double format = 0, ratio = 0;
    if (!metadata || !readNumber(metadata->objectForKey("format"), &format) || format != 1.0) {
        log("ShapeCache: %s: not a shapes file of format 1", source);
        return false;
    }
    // A lower bound above zero keeps the divisions by ptm finite. A ratio of 32 means that 32
    // points in the file make one metre.
    if (!readNumber(metadata->objectForKey("ptm_ratio"), &ratio) || !(ratio >= 0.01 && ratio <= 10000.0)) {
        log("ShapeCache: %s: missing or bad ptm_ratio", source);
        return false;
    }
    auto* bodies = root->objectForKeyAs<Dictionary>("bodies");
    if (!bodies) {
        log("ShapeCache: %s: no bodies", source);
        return false;
    }
    const float ptm = static_cast<float>(ratio);

    // Shapes are gathered here first, so shapes_ is touched only once the whole file has been
    // read.
    std::map<std::string, Shape> read;
    for (const auto& entry : bodies->items()) {
        const std::string& name = entry.first;
        auto* body = dynamic_cast<const Dictionary*>(entry.second);
        if (!body) {
            log("ShapeCache: %s: shape %s is not a dictionary; skipped", source, name.c_str());
            continue;
        }
        Shape shape;
        if (Ref* anchor = body->objectForKey("anchorpoint")) {
            if (!readPoint(anchor, &shape.anchorPoint))
                log("ShapeCache: %s: shape %s has a bad anchorpoint; (0, 0) is used", source, name.c_str());
        }
        auto* fixtures = body->objectForKeyAs<Array>("fixtures");
        // A shape without fixtures is still stored: its name is known, but it adds nothing to a
        // body.
        const size_t count = fixtures ? fixtures->count() : 0;
        for (size_t fi = 0; fi < count; ++fi) {
            const std::string where = std::string(source) + ": shape " + name + ", fixture " + std::to_string(fi);
            auto* fd = dynamic_cast<const Dictionary*>(fixtures->objectAtIndex(fi));
            if (!fd) {
                log("ShapeCache: %s is not a dictionary; skipped", where.c_str());
                continue;
            }
            Fixture fx;
            // A failed read can leave fx partly filled, so it is stored only on success.
            if (readFixture(fd, where, ptm, &fx)) shape.fixtures.push_back(fx);
        }
        read[name] = std::move(shape);
    }

    for (auto& kv : read) {
        if (shapes_.count(kv.first)) log("ShapeCache: %s replaces shape %s", source, kv.first.c_str());
        shapes_[kv.first] = std::move(kv.second);
    }
    // The file read last sets the ratio. Earlier shapes are already in metres by their own file's
    // ratio and do not change.
    ptmRatio_ = ptm;
    return true;
}

int ShapeCache::addFixturesToBody(b2Body* body, const std::string& shapeName) const {
    auto it = shapes_.find(shapeName);
    if (it == shapes_.end()) {
        log("ShapeCache: unknown shape %s", shapeName.c_str());
        return 0;
    }
    if (!body) {
        log("ShapeCache: no body to add shape %s to", shapeName.c_str());
        return 0;
    }
    // Box2D does not create fixtures during a step, so a contact callback has to put this off
    // until the step has ended.
    if (body->GetWorld()->IsLocked()) {
        log("ShapeCache: cannot add shape %s while the world steps", shapeName.c_str());
        return 0;
    }
    int made = 0;
    for (const Fixture& fx : it->second.fixtures) {
        b2FixtureDef def;
        def.density = fx.density;
        def.friction = fx.friction;
        def.restitution = fx.restitution;
        def.filter = fx.filter;
        def.isSensor = fx.isSensor;
        if (fx.isCircle) {
            // CreateFixture clones the shape, so the cached one can serve many bodies and need not
            // outlive them.
            def.shape = &fx.circle;
            if (body->CreateFixture(&def)) ++made;
        } else {
            // Each polygon becomes a Box2D fixture of its own with the same settings, so one entry
            // with three polygons can add 3 to the result.
            for (const b2PolygonShape& poly : fx.polygons) {
                def.shape = &poly;
                if (body->CreateFixture(&def)) ++made;
            }
        }
    }
    return made;
}

// Returns a copy, which stays good after reset.
Vec2 ShapeCache::anchorPointForShape(const std::string& shapeName) const {
    auto it = shapes_.find(shapeName);
    if (it == shapes_.end()) {
        log("ShapeCache: unknown shape %s", shapeName.c_str());
        return Vec2();
    }
    return it->second.anchorPoint;
}

}  // namespace kit
