/*
 * Implements the shared helpers, most of them plain calculations on their arguments. The random
 * functions all draw through getRandomU32, which takes either the system source or a seeded
 * generator under one mutex; setRandomSeed and setSystemRandom choose which, and switch the
 * particle systems along with it. Screen size, language and sprite frames come from the engine's
 * singletons. The dot and tile scales are plain variables without a lock, and each conversion
 * reads the value current at that moment.
 */
#include "Utils/Utils.h"

#include "Utils/DirectionData.h"

#include "core/application.h"
#include "core/director.h"
#include "nodes/frame_animation.h"
#include "nodes/particle_system.h"
#include "nodes/sprite_frame_cache.h"

#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

constexpr double kPiD = 3.141592653589793;

// Both scales are divisors in the pixelTo functions, so they must not be set to zero.
float pixelPerDot = 4.0f;
float pixelPerTile = 8.0f;

// PCG32 (XSH RR): a small seeded 32-bit generator, so a seeded run draws the same numbers on
// every machine.
struct SeededRandom {
    uint64_t state = 0;
    uint64_t inc = 1;

    // Starts the sequence over, so the same seed repeats the same numbers. The increment is forced
    // odd, which the generator needs to run through its full period, and the two next() calls mix
    // the seed into the state before the first number is handed out.
    void seed(uint32_t s) {
        state = 0;
        inc = (static_cast<uint64_t>(s) << 1u) | 1u;
        next();
        state += 0x853c49e6748fea9bULL ^ s;
        next();
    }
    uint32_t next() {
        const uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        // The output is made from the old state, not the one just stored. Its top five bits give a
        // rotation of 0 to 31.
        const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const uint32_t rot = static_cast<uint32_t>(old >> 59u);
        // The & 31 matters when rot is 0: the left shift would otherwise be by 32, which is
        // undefined for a 32-bit value.
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
};

struct RandomSource {
    std::mutex mutex;
    bool seeded = false;
    SeededRandom generator;
};

// A function-local static is built at first use, so draws made during another file's static
// initialisation still find a constructed mutex.
RandomSource& randomSource() {
    static RandomSource source;
    return source;
}

uint32_t systemRandom() {
    uint32_t value = 0;
#ifdef __EMSCRIPTEN__
    // A web page has no getrandom; getentropy is the browser's crypto.getRandomValues.
    if (getentropy(&value, sizeof value) == 0) return value;
    return (static_cast<uint32_t>(std::rand()) << 16) ^ static_cast<uint32_t>(std::rand());
#endif
    unsigned char* p = reinterpret_cast<unsigned char*>(&value);
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal; the loop goes on
    // from the bytes it already has.
    while (got < sizeof(value)) {
        const ssize_t n = getrandom(p + got, sizeof(value) - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // No kernel source (very old kernel or a sandbox): fall back to the C library.
            return (static_cast<uint32_t>(std::rand()) << 16) ^ static_cast<uint32_t>(std::rand());
        }
    }
    return value;
}

// An angle in [0, 360) as a float. A hair below 360 rounds up to 360.0f in float; that is 0.
float fullTurnDegrees(double degrees) {
    const float f = static_cast<float>(degrees);
    return f >= 360.f ? 0.f : f;
}

}  // namespace

// --- random -----------------------------------------------------------------------------------

uint32_t Utils::getRandomU32() {
    RandomSource& src = randomSource();
    // Held for the whole draw, so two threads cannot advance the generator from the same state.
    // The mutex is not recursive: code that holds it must not call a random function.
    std::lock_guard<std::mutex> lock(src.mutex);
    return src.seeded ? src.generator.next() : systemRandom();
}

int Utils::getRandom(int low, int high) {
    // Unsigned arithmetic avoids signed overflow on wide ranges. For low = -3 and high = 2 the
    // span is 6; a draw of 10 leaves 4, and the result is 1.
    const uint32_t span = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
    // A full 32-bit span (low = INT_MIN, high = INT_MAX) wraps to 0: every draw is in range then.
    const uint32_t r = getRandomU32();
    return static_cast<int>(static_cast<uint32_t>(low) + (span == 0 ? r : r % span));
}

int Utils::getRandom(int n) {
    const uint32_t span = static_cast<uint32_t>(n) + 1u;
    const uint32_t r = getRandomU32();
    return static_cast<int>(span == 0 ? r : r % span);
}

int Utils::getRandom01() {
    return static_cast<int>(getRandomU32() & 1u);
}

bool Utils::getRandomBool() {
    return (getRandomU32() & 1u) != 0;
}

void Utils::shuffleArr(kit::Array* arr) {
    if (!arr) return;
    // The template overload does the work with one draw per exchange: five items take four draws,
    // which moves a seeded run on by that many numbers.
    shuffleArr(arr->items());
}

void Utils::setRandomSeed(uint32_t seed) {
    RandomSource& src = randomSource();
    std::lock_guard<std::mutex> lock(src.mutex);
    // The generator is seeded before the flag is set, and both under the lock, so no draw can see
    // the flag with an old state.
    src.generator.seed(seed);
    src.seeded = true;
    kit::ParticleSystem::setSharedSeed(seed);
}

void Utils::setSystemRandom() {
    RandomSource& src = randomSource();
    std::lock_guard<std::mutex> lock(src.mutex);
    // Only the flag changes. The generator keeps its state, but drawing from it again takes
    // setRandomSeed, which starts a new sequence.
    src.seeded = false;
    kit::ParticleSystem::clearSharedSeed();
}

bool Utils::isRandomSeeded() {
    RandomSource& src = randomSource();
    std::lock_guard<std::mutex> lock(src.mutex);
    return src.seeded;
}

// --- screen and language --------------------------------------------------------------------

kit::Size Utils::getScreenSize() {
    return kit::Director::getInstance()->getWinSize();
}

kit::Vec2 Utils::getCenterPos() {
    const kit::Size size = getScreenSize();
    return kit::Vec2(size.width * 0.5f, size.height * 0.5f);
}

bool Utils::isJapanese() {
    return kit::Application::getCurrentLanguage() == kit::LanguageType::JAPANESE;
}

// --- animation ------------------------------------------------------------------------------

void Utils::setAnimationWithSpriteFrame(kit::Animation* animation, const char* format,
                                        const std::vector<std::string>& names, int count) {
    if (!animation || !format || count < 1) return;
    kit::SpriteFrameCache* cache = kit::SpriteFrameCache::getInstance();
    for (int i = 0; i < count; ++i) {
        // A name list shorter than count gives empty arguments rather than reading past its end.
        const std::string& arg = static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : std::string();
        // The first call only measures, the second writes, so a name of any length fits.
        // "walk_%s.png" with "02" measures 11. The format may use one string argument at most, as
        // no other is passed.
        const int n = std::snprintf(nullptr, 0, format, arg.c_str());
        if (n < 0) continue;
        std::string name(static_cast<size_t>(n), '\0');
        // The size includes the terminator, which lands on the string's own closing null.
        std::snprintf(&name[0], name.size() + 1, format, arg.c_str());
        animation->addSpriteFrame(cache->getSpriteFrameByName(name));
    }
}

// --- angles -----------------------------------------------------------------------------------

float Utils::getRotationByPoint(const kit::Vec2& a, const kit::Vec2& b) {
    const double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
    const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
    double r = std::atan2(dy, dx) * 180.0 / kPiD;
    // atan2 gives -180 to 180, so the lower half is moved up a turn: a point straight below b
    // comes out as -90 and becomes 270. Equal points give 0.
    if (r < 0.0) r += 360.0;
    return fullTurnDegrees(r);
}

kit::Vec2 Utils::getCoordinateRotation(const kit::Vec2& p, float degrees) {
    // The factor is pi / 180, degrees to radians. Turning (1, 0) by 90 gives (0, 1) up to
    // rounding.
    const float t = degrees * 0.017453292f;
    const float c = std::cos(t), s = std::sin(t);
    return kit::Vec2(p.x * c - p.y * s, p.x * s + p.y * c);
}

DirectionData* Utils::getDirectionWithBox(const kit::Vec2& point, const kit::Vec2& boxCentre,
                                          const kit::Size& boxSize, float rotationMargin) {
    const double vy = static_cast<double>(point.y) - static_cast<double>(boxCentre.y);
    const double vx = static_cast<double>(point.x) - static_cast<double>(boxCentre.x);
    double rotation = std::atan2(vy, vx) * 180.0 / kPiD;
    if (rotation < 0.0) rotation += 360.0;
    // The height-to-width ratio fixes the slope of the box's diagonals: a box 100 wide and 50 high
    // gives 0.5.
    const float diagonalRate = boxSize.height / boxSize.width;
    return DirectionData::create(fullTurnDegrees(rotation), rotationMargin, diagonalRate);
}

// --- strings ----------------------------------------------------------------------------------

std::string Utils::strReplace(std::string text, std::string from, std::string to) {
    // An empty search string is found at every position, so the loop below would not end.
    if (from.empty()) return text;
    std::string::size_type pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Skipping the inserted text keeps the loop finite when to contains from: replacing a with
        // aa in "aba" gives "aabaa".
        pos += to.size();
    }
    return text;
}

std::vector<std::string> Utils::strSplit(std::string text, std::string delimiters) {
    std::vector<std::string> pieces;
    if (delimiters.empty()) {
        if (!text.empty()) pieces.push_back(text);
        return pieces;
    }
    std::string::size_type p;
    while ((p = text.find_first_of(delimiters)) != std::string::npos) {
        // A delimiter at position 0 means an empty piece, which is dropped: "a,,b;" split at ",;"
        // gives a and b.
        if (p > 0) pieces.push_back(text.substr(0, p));
        text = text.substr(p + 1);
    }
    if (!text.empty()) pieces.push_back(text);
    return pieces;
}

std::string Utils::strHalfToFull(std::string text) {
    std::string out;
    out.reserve(text.size() * 3);
    // Bytes of multi-byte UTF-8 characters are 0x80 or above and cannot match a digit, so other
    // text passes through unchanged. The digit 7 becomes EF BC 97.
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            // U+FF10 + d in UTF-8: EF BC 90+d
            out.push_back(static_cast<char>(0xEF));
            out.push_back(static_cast<char>(0xBC));
            out.push_back(static_cast<char>(0x90 + (ch - '0')));
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Expects the first byte of a valid sequence and does not check it; 0xE3, for instance, gives 3.
int Utils::strCharSize(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// --- colour -----------------------------------------------------------------------------------

kit::Color3B Utils::getColor(const kit::Color3B& from, const kit::Color3B& to, float t) {
    // Not a number counts as 0: a NaN channel would not convert to an int.
    if (!(t >= 0.f)) t = 0.f;
    if (t > 1.f) t = 1.f;
    auto mix = [t](uint8_t a, uint8_t b) {
        // Worked in float so that a falling channel is handled like a rising one: 200 to 100 at
        // 0.25 gives 175. With t already clamped the result stays within 0 to 255.
        const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
        return static_cast<uint8_t>(static_cast<int>(v));
    };
    return kit::Color3B(mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b));
}

// --- time -------------------------------------------------------------------------------------

void Utils::setNowTime(struct timeval* tv) {
    if (tv) gettimeofday(tv, nullptr);
}

double Utils::getTimeNow() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return getTime(tv);
}

double Utils::getTime(struct timeval tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

double Utils::getTimeSub(struct timeval a, struct timeval b) {
    // The fields are subtracted before conversion, which keeps the microseconds from being lost
    // beside a large seconds count. Their difference may be negative: 5 s 100000 us less 3 s
    // 900000 us is 2 - 0.8 = 1.2.
    return static_cast<double>(a.tv_sec - b.tv_sec) + static_cast<double>(a.tv_usec - b.tv_usec) / 1000000.0;
}

// --- dot and tile scales ----------------------------------------------------------------------

float Utils::getPixelPerDot() { return pixelPerDot; }
// Affects later conversions only; values already converted keep the old scale. At the initial 4,
// three dots are 12 points.
void Utils::setPixelPerDot(float value) { pixelPerDot = value; }
float Utils::dotToPixel(float v) { return v * pixelPerDot; }
kit::Vec2 Utils::dotToPixel(const kit::Vec2& p) { return kit::Vec2(p.x * pixelPerDot, p.y * pixelPerDot); }
float Utils::pixelToDot(float v) { return v / pixelPerDot; }
kit::Vec2 Utils::pixelToDot(const kit::Vec2& p) { return kit::Vec2(p.x / pixelPerDot, p.y / pixelPerDot); }
float Utils::getPixelPerTile() { return pixelPerTile; }
void Utils::setPixelPerTile(float value) { pixelPerTile = value; }
float Utils::tileToPixel(float v) { return v * pixelPerTile; }
kit::Vec2 Utils::tileToPixel(const kit::Vec2& p) { return kit::Vec2(p.x * pixelPerTile, p.y * pixelPerTile); }
float Utils::pixelToTile(float v) { return v / pixelPerTile; }
kit::Vec2 Utils::pixelToTile(const kit::Vec2& p) { return kit::Vec2(p.x / pixelPerTile, p.y / pixelPerTile); }
