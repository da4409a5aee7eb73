/*
 * Scales lengths by one shared ratio and turns angles between units; 64 points become 2 metres and
 * back.
 */
#include "Utils/B2Utils.h"

namespace {
constexpr float kRatio = B2Utils::kPointsPerMeter;
constexpr float kInverseRatio = 1.f / kRatio;
constexpr double kPiD = 3.141592653589793;
}  // namespace

float B2Utils::getRatio() { return kRatio; }

float B2Utils::toMeter(float points) { return points * kInverseRatio; }

b2Vec2 B2Utils::toMeters(const kit::Vec2& point) {
    return b2Vec2(point.x * kInverseRatio, point.y * kInverseRatio);
}

float B2Utils::toPixel(float metres) { return metres * kRatio; }

kit::Vec2 B2Utils::toPixels(const b2Vec2& v) { return kit::Vec2(v.x * kRatio, v.y * kRatio); }

float B2Utils::toRadian(float degrees) {
    return static_cast<float>(static_cast<double>(degrees) * kPiD / 180.0);
}

float B2Utils::toDegrees(float radians) {
    // The product is still a float and is widened only for the division, so rewriting this in
    // double can change the last digits.
    return static_cast<float>(static_cast<double>(radians * 180.0f) / kPiD);
}
