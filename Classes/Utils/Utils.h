#pragma once
// Small helpers shared by the whole game: random numbers, screen size, language, frame animations,
// angles, strings, colour blending, wall-clock time and the dot/tile scale conversions.

#include "base/array.h"
#include "base/geometry.h"
#include "base/vector.h"

#include <sys/time.h>

#include <cstdint>
#include <string>
#include <vector>

class DirectionData;

namespace kit {
class Animation;
}

class Utils {
public:
    // --- random -------------------------------------------------------------------------------
    /// One fresh uniform 32-bit draw: the system's random source, or the seeded generator.
    static uint32_t getRandomU32();
    /// low .. high inclusive.
    static int getRandom(int low, int high);
    /// 0 .. n inclusive.
    static int getRandom(int n);
    /// 0 or 1.
    static int getRandom01();
    /// true or false, evenly.
    static bool getRandomBool();
    /// Fisher-Yates from the end: for i = n .. 2, j = r mod i, exchange j and i - 1.
    template <typename T>
    static void shuffleArr(kit::Vector<T>& arr) {
        for (size_t i = arr.size(); i >= 2; --i) {
            const size_t j = getRandomU32() % static_cast<uint32_t>(i);
            arr.swap(j, i - 1);
        }
    }
    /// The same shuffle on a boxed array.
    static void shuffleArr(kit::Array* arr);

    /// Switches every draw, and the particles of emitters made from now on, to a seeded 32-bit
    /// generator (repeatable runs, tests, the host's --seed): the one seed setter of the program.
    static void setRandomSeed(uint32_t seed);
    /// Switches the draws and new emitters back to the system's random source.
    static void setSystemRandom();
    /// Whether draws come from the seeded generator.
    static bool isRandomSeeded();

    // --- screen and language ------------------------------------------------------------------
    /// The window size in design points.
    static kit::Size getScreenSize();
    /// The centre of the window in design points.
    static kit::Vec2 getCenterPos();
    /// Whether the device language is Japanese.
    static bool isJapanese();

    // --- animation ----------------------------------------------------------------------------
    /// Appends count frames named format % names[i] from the sprite-frame cache.
    static void setAnimationWithSpriteFrame(kit::Animation* animation, const char* format,
                                            const std::vector<std::string>& names, int count);

    // --- angles (degrees, counter-clockwise from +x) ------------------------------------------
    /// The angle of a - b in [0, 360).
    static float getRotationByPoint(const kit::Vec2& a, const kit::Vec2& b);
    /// p rotated about the origin by degrees.
    static kit::Vec2 getCoordinateRotation(const kit::Vec2& p, float degrees);
    /// Where point lies around a box: side and diagonal (autoreleased).
    static DirectionData* getDirectionWithBox(const kit::Vec2& point, const kit::Vec2& boxCentre,
                                              const kit::Size& boxSize, float rotationMargin);

    // --- strings ------------------------------------------------------------------------------
    /// Every from replaced by to, left to right; inserted text is not searched again.
    static std::string strReplace(std::string text, std::string from, std::string to);
    /// The non-empty pieces between any of the delimiter characters.
    static std::vector<std::string> strSplit(std::string text, std::string delimiters);
    /// ASCII digits widened to the full-width digits U+FF10..U+FF19.
    static std::string strHalfToFull(std::string text);
    /// Bytes of the UTF-8 sequence that starts with lead.
    static int strCharSize(unsigned char lead);

    // --- colour -------------------------------------------------------------------------------
    /// Per channel from + (to - from) * t, t clamped to [0, 1], truncated.
    static kit::Color3B getColor(const kit::Color3B& from, const kit::Color3B& to, float t);

    // --- wall-clock time (seconds) ------------------------------------------------------------
    static void setNowTime(struct timeval* tv);
    static double getTimeNow();
    static double getTime(struct timeval tv);
    /// a - b in seconds.
    static double getTimeSub(struct timeval a, struct timeval b);

    // --- dot and tile scales (points per dot, points per tile) --------------------------------
    static float getPixelPerDot();
    static void setPixelPerDot(float value);
    static float dotToPixel(float v);
    static kit::Vec2 dotToPixel(const kit::Vec2& p);
    static float pixelToDot(float v);
    static kit::Vec2 pixelToDot(const kit::Vec2& p);
    static float getPixelPerTile();
    static void setPixelPerTile(float value);
    static float tileToPixel(float v);
    static kit::Vec2 tileToPixel(const kit::Vec2& p);
    static float pixelToTile(float v);
    static kit::Vec2 pixelToTile(const kit::Vec2& p);
};
