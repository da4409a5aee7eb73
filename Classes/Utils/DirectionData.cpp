/*
 * Sorts an angle into one of four sides and, separately, into a band around one of four diagonals.
 * Both results are computed once in init from the same mirrored diagonal angles.
 */
#include "Utils/DirectionData.h"

#include "base/log.h"

#include <cmath>

DirectionData* DirectionData::create(float rotation, float rotationMargin, float diagonalRate) {
    auto* data = new DirectionData();
    return kit::autoreleasedOrNull(data, data->init(rotation, rotationMargin, diagonalRate));
}

bool DirectionData::init(float rotation_, float rotationMargin_, float diagonalRate_) {
    rotation = rotation_;
    rotationMargin = rotationMargin_;
    diagonalRate = diagonalRate_;

    // g: the upper-right diagonal of the box; the others mirror it.
    double gd = std::atan2(static_cast<double>(diagonalRate), 1.0) * 180.0 / 3.141592653589793;
    if (gd < 0.0) gd += 360.0;
    const float g = static_cast<float>(gd);
    const float h = 180.f - g;
    const float l = 180.f + g;
    const float m = 360.f - g;
    const float w = rotationMargin;

    // For a square box g, h, l and m are 45, 135, 225 and 315. Each range includes its lower bound
    // only, so 45 is top and 135 is left; the right side, which spans 0, is what remains.
    if (g <= rotation && rotation < h) {
        direction = 0;
    } else if (h <= rotation && rotation < l) {
        direction = 2;
    } else if (l <= rotation && rotation < m) {
        direction = 1;
    } else {
        direction = 3;
    }

    // Both ends count, and where wide bands overlap the first match wins.
    if (g - w <= rotation && rotation <= g + w) {
        obDirection = 1;
        kit::log("右上");
    } else if (h - w <= rotation && rotation <= h + w) {
        obDirection = 2;
        kit::log("左上");
    } else if (m - w <= rotation && rotation <= m + w) {
        obDirection = 3;
        kit::log("右下");
    } else if (l - w <= rotation && rotation <= l + w) {
        obDirection = 4;
        kit::log("左下");
    } else {
        obDirection = 0;
    }
    return true;
}
