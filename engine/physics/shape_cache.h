#pragma once
// Named body shapes read from shapes files (XML plists: "bodies" -> name -> anchor point and
// fixtures). Points in the file are divided by the file's ptm_ratio to give metres. Polygons must
// be convex with 3 to 8 vertices; others are rejected at load with a log line.

#include "base/geometry.h"

#include <box2d/box2d.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kit {

class Dictionary;

class ShapeCache {
public:
    /// The settings and geometry of one fixture of a shape, in metres.
    struct Fixture {
        float density = 0.f;        ///< kg/m^2
        float friction = 0.2f;      ///< Coulomb coefficient
        float restitution = 0.f;    ///< bounciness, 0..1
        b2Filter filter;            ///< category, mask and group
        bool isSensor = false;      ///< detects contacts without a collision response
        std::vector<b2PolygonShape> polygons;  ///< POLYGON fixtures: one b2 fixture per polygon
        bool isCircle = false;
        b2CircleShape circle;       ///< CIRCLE fixtures: radius and centre in metres
    };
    /// One named shape.
    struct Shape {
        Vec2 anchorPoint;           ///< the anchor point the shape was drawn for (0..1 of the picture)
        std::vector<Fixture> fixtures;
    };

    /// The shared cache.
    static ShapeCache* getInstance();

    /// Reads every shape of a shapes file (name resolved through FileUtils); a file read before is
    /// not read again. False (with a log line) when the file cannot be used at all; bad fixtures
    /// or polygons inside a good file are skipped with their own log lines.
    bool addShapesWithFile(const std::string& plist);
    /// The same for a shapes file held in memory; sourceName names it in log lines.
    bool addShapesWithData(const char* data, size_t size, const std::string& sourceName);
    /// Adds the fixtures of the named shape to body. An unknown name (or a null body) logs and
    /// adds nothing. Returns the number of b2 fixtures made.
    int addFixturesToBody(b2Body* body, const std::string& shape) const;
    /// The anchor point of the named shape; (0, 0) with a log line when the name is unknown.
    Vec2 anchorPointForShape(const std::string& shape) const;
    /// Whether a shape of this name was read.
    bool hasShape(const std::string& shape) const { return shapes_.count(shape) != 0; }
    /// The names of every shape read, sorted.
    std::vector<std::string> shapeNames() const;
    /// The shape as read, or null.
    const Shape* getShape(const std::string& shape) const;
    /// Points per metre of the file read last (32 until a file says otherwise).
    float getPtmRatio() const { return ptmRatio_; }
    /// Forgets every shape and file (tests).
    void reset();

private:
    ShapeCache() = default;
    bool addShapes(const Dictionary* root, const std::string& sourceName);

    std::map<std::string, Shape> shapes_;
    std::set<std::string> loadedFiles_;
    float ptmRatio_ = 32.f;
};

}  // namespace kit
