#pragma once
// The command line of the desktop program: what to play, how to drive it and what to write.

#include "GameDefines.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skyhop {

/// A screenshot to take after a given frame is drawn.
struct ShotRequest {
    unsigned frame = 0;  ///< 1 = the first frame
    std::string path;    ///< .png or .jpg/.jpeg
    unsigned tick = 0;   ///< above 0: that idle tick of a stopped loop before frame + 1 (FRAME+TICK)
};

/// Everything the command line can set. Defaults are what the program does without arguments.
struct DesktopOptions {
    bool headless = false;            ///< --headless (also implied when there is no display)
    bool noDraw = false;              ///< --no-draw: headless on the null view, nothing drawn
    GameMode mode = kGameModeNormal;  ///< --mode normal|hard|time: the demo player's mode
    bool autoplay = false;            ///< --autoplay
    unsigned runs = 1;                ///< --runs N: runs the demo player plays
    std::string scriptPath;           ///< --script FILE ("" = none)
    unsigned frameLimit = 0;          ///< --frames N (0 = not given)
    bool hasSeed = false;             ///< --seed given
    uint32_t seed = 0;                ///< --seed N
    std::vector<ShotRequest> shots;   ///< --shot FRAME:FILE, in command-line order
    std::string shotsDir;             ///< --shots DIR ("" = none)
    unsigned shotsEvery = 60;         ///< --shots-every N: frames between two --shots pictures
    unsigned linger = 0;              ///< --linger N: frames drawn after the end (headless)
    std::vector<unsigned> dropContextAt;  ///< --drop-context FRAME: the GL context remade after FRAME
    std::string lang;                 ///< --lang CODE ("" = from LANG)
    bool offline = false;             ///< --offline: network state 0
    bool noVideoStock = false;        ///< --no-video-stock: every video fails
    double adSeconds = 5.0;           ///< --ad-seconds S: how long a simulated ad shows
    int width = 640;                  ///< --size WxH, pixels
    int height = 1136;
    bool quiet = false;               ///< --quiet: no debug log at all (neither file nor stderr)
    bool verbose = false;             ///< --verbose: the debug log on stderr too
    bool physics = false;             ///< --physics: the physics shapes drawn over the pictures
    bool help = false;                ///< --help (-h)
    bool probeDisplay = false;        ///< --probe-display: say whether a window can be shown, and end
    std::string recordPath;           ///< --record FILE ("" = none)
    float safeTop = 0.f;              ///< --safe-area TOP,BOTTOM (design points)
    float safeBottom = 0.f;
    std::string device;               ///< --device NAME ("" = none): sets the size and safe area
    /// With --device: the ad view's slot under the game's view (pixels), as the phone's activity
    /// lays it out: a standard banner's 50 points over the bottom inset. The game's view is the
    /// screen less this slot (so it has no bottom inset of its own). 0 without --device: the
    /// banners are drawn over the game, as a desktop window has no such layout.
    float hostStrip = 0.f;
    float bannerPixels = 0.f;         ///< the banner's own height within the slot (pixels)
};

/// A phone shape --device knows.
struct DeviceShape {
    const char* name;
    const char* what;
    int width, height;  ///< pixels
    float safeTop, safeBottom;  ///< the device's insets (its points)
    float pointsWide;           ///< the device's width in its own points (its pixel density)
};

/// A standard banner's height in the device's points.
constexpr float kStandardBannerPoints = 50.f;

/// The shapes --device takes.
const std::vector<DeviceShape>& deviceShapes();

/// Reads args (the command line without the program name). False with a one-line message in
/// error for an unknown option, a missing or malformed value, or options that exclude each other.
bool parseDesktopArguments(const std::vector<std::string>& args, DesktopOptions* out, std::string* error);

/// The --help text.
std::string desktopUsage();

/// "normal", "hard" or "time" (what --mode takes and the summary prints).
const char* desktopModeName(GameMode mode);

/// Strict unsigned number: decimal digits, or 0x and hex digits; no sign, no spaces, at most max.
bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long* out);

}  // namespace skyhop
