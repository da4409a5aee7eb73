/*
 * Small value types whose members are the numbers themselves, so copies share no state. Most
 * operations return a new value; only the compound assignments of Vec2 change an object in place.
 * Rect is a Vec2 origin plus a Size, and AffineTransform maps either a point or a whole Rect.
 * Color4F converts from the byte colours and back to Color4B. The equality operators compare
 * exactly, so values that went through rounding may differ; Vec2::fuzzyEquals takes a tolerance.
 */
#pragma once
// Points, sizes, rectangles, colours and 2-D affine transforms. Units are design points unless
// a name says pixels; angles are degrees unless a name says radians.

#include <cmath>
#include <cstring>
#include <cstdint>

namespace kit {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // No check for zero: dividing by 0 gives infinities or NaN, so callers test s first.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root; enough for comparing lengths, as long as the limit is squared too.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Positive when o points counter-clockwise from this vector (y up): (1, 0) cross (0, 1) is 1,
    // and swapping the two gives -1.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    Vec2 normalized() const {
        const float l = length();
        // The zero vector has no direction and stays zero instead of dividing by 0. (3, 4) has
        // length 5 and gives (0.6, 0.8).
        return l > 0.f ? Vec2(x / l, y / l) : Vec2();
    }
    /// Rotated counter-clockwise by radians about the origin.
    Vec2 rotated(float radians) const {
        const float c = std::cos(radians), s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    // The tolerance applies to each axis on its own, not to the distance: with eps 1, (0, 0) and
    // (1, 1) match although they are about 1.41 apart.
    bool fuzzyEquals(const Vec2& o, float eps) const {
        return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
    }
    static constexpr Vec2 zero() { return {0.f, 0.f}; }
};

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    static constexpr Size zero() { return {0.f, 0.f}; }
};

// Width and height are expected not to be negative: with x 10 and width -2 the maximum is 8, below
// the minimum, and containsPoint() matches nothing.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    /// Whether p lies inside or on the edge.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    /// Whether the two rectangles overlap (touching edges count).
    constexpr bool intersectsRect(const Rect& r) const {
        // Tests for a gap on either axis and negates it. The comparisons are strict, so x ranges
        // 0..10 and 10..15 have no gap (10 < 10 is false) and count as overlapping.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    /// The smallest rectangle holding both.
    Rect unionWithRect(const Rect& r) const {
        // An empty rectangle still counts as a point to be covered: zero() joined with (10, 10, 5,
        // 5) gives (0, 0, 15, 15). Start a running union from the first real rectangle, not from
        // zero().
        const float x0 = std::fmin(getMinX(), r.getMinX()), y0 = std::fmin(getMinY(), r.getMinY());
        const float x1 = std::fmax(getMaxX(), r.getMaxX()), y1 = std::fmax(getMaxY(), r.getMaxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
    static constexpr Rect zero() { return {}; }
};

// The default is white, not black, unlike the geometry types, which start at zero.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
};

struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    explicit constexpr Color4F(const Color4B& c)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    // Only the colour channels are divided by 255; a_ is already in 0..1 and is taken as it is.
    explicit constexpr Color4F(const Color3B& c, float a_ = 1.f)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(a_) {}
    /// Each channel clamped to 0..1 and rounded to 0..255.
    Color4B toColor4B() const {
        // Clamping has to come before the cast: 1.5 would round to 383 and wrap to 127 in a byte.
        // 0.5 becomes 127.5, which lround takes away from zero to 128.
        auto q = [](float v) {
            v = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
            return static_cast<uint8_t>(std::lround(v * 255.f));
        };
        return {q(r), q(g), q(b), q(a)};
    }
    constexpr bool operator==(const Color4F& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }
};

/// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The order matters because the factories fill the fields by position. (a, b) is where the x
    // axis unit vector lands, (c, d) where the y axis one lands, and (tx, ty) where the origin
    // lands. The defaults form the identity.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1.f, 0.f, 0.f, 1.f, x, y}; }
    static AffineTransform scale(float sx, float sy) { return {sx, 0.f, 0.f, sy, 0.f, 0.f}; }
    /// Counter-clockwise by radians (y up).
    static AffineTransform rotation(float radians) {
        const float cs = std::cos(radians), sn = std::sin(radians);
        // A quarter turn has cs 0 and sn 1, so (1, 0) goes to (0, 1) and (0, 1) goes to (-1, 0).
        return {cs, sn, -sn, cs, 0.f, 0.f};
    }

    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const {
        // All four corners are needed, since after a rotation or a negative scale any of them can
        // be the extreme one. A quarter turn of (0, 0, 2, 1) sends the corners to x -1..0 and y
        // 0..2, giving (-1, 0, 1, 2).
        const Vec2 p0 = apply(Vec2(r.getMinX(), r.getMinY()));
        const Vec2 p1 = apply(Vec2(r.getMaxX(), r.getMinY()));
        const Vec2 p2 = apply(Vec2(r.getMinX(), r.getMaxY()));
        const Vec2 p3 = apply(Vec2(r.getMaxX(), r.getMaxY()));
        const float x0 = std::fmin(std::fmin(p0.x, p1.x), std::fmin(p2.x, p3.x));
        const float x1 = std::fmax(std::fmax(p0.x, p1.x), std::fmax(p2.x, p3.x));
        const float y0 = std::fmin(std::fmin(p0.y, p1.y), std::fmin(p2.y, p3.y));
        const float y1 = std::fmax(std::fmax(p0.y, p1.y), std::fmax(p2.y, p3.y));
        return {x0, y0, x1 - x0, y1 - y0};
    }
    /// this applied after first: (this * first)(p) = this(first(p)).
    constexpr AffineTransform concat(const AffineTransform& first) const {
        // The order is significant. translation(10, 0).concat(scale(2, 2)) scales first and takes
        // (1, 1) to (12, 2); the other way round the point is moved first and ends at (22, 2).
        return {a * first.a + c * first.b,        b * first.a + d * first.b,
                a * first.c + c * first.d,        b * first.c + d * first.d,
                a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
    /// The inverse; a singular transform gives the identity.
    AffineTransform inverted() const {
        // The determinant is the factor by which areas grow; at 0 the plane collapses to a line or
        // a point and cannot be mapped back. Only an exact 0 takes this exit, so a nearly flat
        // transform yields very large values.
        const float det = a * d - b * c;
        if (det == 0.f) return identity();
        const float k = 1.f / det;
        // The translation is the old one negated and sent through the inverted 2x2 part. For scale
        // 2 with tx 10: det 4, k 0.25, new a 0.5 and new tx -5, so x = 1 goes to 12 and back to
        // 0.5 * 12 - 5 = 1.
        return {k * d, -k * b, -k * c, k * a, k * (c * ty - d * tx), k * (b * tx - a * ty)};
    }
    constexpr bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
    /// The same six floats to the bit (cheaper than ==; +0 and -0 differ, NaNs can match):
    /// whatever is made from one is made the same from the other.
    bool sameBits(const AffineTransform& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

constexpr float kPi = 3.14159265358979323846f;
// Both conversions work in float, so going there and back can change the last digits.
inline constexpr float degreesToRadians(float deg) { return deg * kPi / 180.f; }
inline constexpr float radiansToDegrees(float rad) { return rad * 180.f / kPi; }

}  // namespace kit
