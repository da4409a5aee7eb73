/*
 * Turns the command line into a DesktopOptions and holds the texts and device shapes that go with
 * it. parseDesktopArguments looks each argument up in one table of options, whose entries check
 * their own value and write it into a local DesktopOptions; the number, size and inset parsers
 * below do the checking. Rules that involve two options are tested after the last argument, so
 * they don't depend on order. The result is copied out only when no message was set, so a failed
 * parse leaves the caller's options as they were.
 */
#include "desktop_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>


namespace skyhop {

namespace {

constexpr unsigned kMaxFrames = 100000000;  // about 19 days of play at 60 frames a second
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;               // the largest GL ES framebuffer we ask Mesa for
// The message of --ad-seconds spells this limit out as "600", so the two have to change together.
// The limits for sides, frames and runs are mostly put into their messages from the constants.
constexpr double kMaxAdSeconds = 600.0;
constexpr unsigned kMaxRuns = 1000000;

// Only s is lowered, so suffix has to be given in lower case. "Title.PNG" ends with ".png", but
// nothing would match ".PNG" as a suffix.
bool endsWith(const std::string& s, const char* suffix) {
    const std::string t(suffix);
    // Without this the subtraction below would wrap for a text shorter than the suffix and index
    // outside the string.
    if (s.size() < t.size()) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = s[s.size() - t.size() + i];
        // Lowers A to Z by hand, so the result doesn't depend on the locale and other bytes are
        // compared as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != t[i]) return false;
    }
    return true;
}

bool isPictureName(const std::string& path) {
    return endsWith(path, ".png") || endsWith(path, ".jpg") || endsWith(path, ".jpeg");
}

// Reads a decimal number of seconds from 0 to kMaxAdSeconds. *out is written only on success, so a
// rejected value leaves the option's former setting in place.
bool parseSeconds(const std::string& text, double* out) {
    // The empty text must be caught here: strtod would return 0 with end on the terminator, which
    // the test below would take for a good number.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success, so an old error would
    // otherwise reject a good value.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // A leftover character means the text was not all number: "5s" stops at the s. isfinite turns
    // away "inf" and "nan", which strtod accepts; "nan" would also slip through both range
    // comparisons.
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > kMaxAdSeconds) return false;
    *out = v;
    return true;
}

// Reads WIDTHxHEIGHT with both sides from kMinSide to kMaxSide. Both outputs are written together
// at the end, or neither is.
bool parseSize(const std::string& text, int* w, int* h) {
    // The first lower-case x divides the sides, so "640X1136" is refused, and a width can't be
    // given in the 0x form that parseUnsigned knows: "0x280x400" splits into "0" and "280x400".
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    unsigned long long a = 0, b = 0;
    if (!parseUnsigned(text.substr(0, x), kMaxSide, &a) || !parseUnsigned(text.substr(x + 1), kMaxSide, &b))
        return false;
    // parseUnsigned checks the upper bound only, so the lower one is tested here. It also keeps
    // the width from becoming zero, which --size divides by when it is given again.
    if (a < kMinSide || b < kMinSide) return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}

// Reads "TOP,BOTTOM" in points, for example "44,34". Both parts are required, and a space after
// the comma is refused because each part must not begin with one.
bool parseInsets(const std::string& text, float* top, float* bottom) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    double t = 0.0, b = 0.0;
    // Follows the same steps as parseSeconds with a limit of 200. It may write a rejected number
    // to its output, which is harmless because it gets the locals t and b and not the caller's
    // floats.
    auto number = [](const std::string& part, double* out) {
        if (part.empty() || part[0] == '-' || part[0] == '+' || part[0] == ' ') return false;
        char* end = nullptr;
        errno = 0;
        *out = std::strtod(part.c_str(), &end);
        // The limit of 200 is repeated as text in the message of --safe-area.
        return errno == 0 && end && *end == '\0' && std::isfinite(*out) && *out <= 200.0;
    };
    if (!number(text.substr(0, comma), &t) || !number(text.substr(comma + 1), &b)) return false;
    *top = static_cast<float>(t);
    *bottom = static_cast<float>(b);
    return true;
}

// One command-line option. When takesValue is false, apply gets an empty string. An apply that
// returns false must also fill error, because parseDesktopArguments judges success by the message
// being empty.
struct OptionSpec {
    const char* name;
    bool takesValue;
    // Applies the option; false with a message in error.
    std::function<bool(const std::string& value, DesktopOptions& o, std::string& error)> apply;
};

// The table is built on the first call and kept until the program ends, so the pointers
// parseDesktopArguments takes into it stay valid. In the plain switches the assignment is also the
// return value: "return o.headless = true" sets the flag and reports success.
const std::vector<OptionSpec>& optionTable() {
    static const std::vector<OptionSpec> table = {
        {"--headless", false, [](const std::string&, DesktopOptions& o, std::string&) { return o.headless = true; }},
        {"--no-draw", false, [](const std::string&, DesktopOptions& o, std::string&) { return o.noDraw = true; }},
        {"--autoplay", false, [](const std::string&, DesktopOptions& o, std::string&) { return o.autoplay = true; }},
        {"--offline", false, [](const std::string&, DesktopOptions& o, std::string&) { return o.offline = true; }},
        {"--no-video-stock", false,
         [](const std::string&, DesktopOptions& o, std::string&) { return o.noVideoStock = true; }},
        {"--quiet", false, [](const std::string&, DesktopOptions& o, std::string&) { return o.quiet = true; }},
        {"--verbose", false, [](const std::string&, DesktopOptions& o, std::string&) { return o.verbose = true; }},
        {"--probe-display", false,
         [](const std::string&, DesktopOptions& o, std::string&) { return o.probeDisplay = true; }},
        {"--physics", false, [](const std::string&, DesktopOptions& o, std::string&) { return o.physics = true; }},
        {"--help", false, [](const std::string&, DesktopOptions& o, std::string&) { return o.help = true; }},
        {"-h", false, [](const std::string&, DesktopOptions& o, std::string&) { return o.help = true; }},
        {"--mode", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             // The words are matched exactly and in lower case. desktopModeName gives the same
             // three words back, so a new mode needs both places.
             if (v == "normal") o.mode = kGameModeNormal;
             else if (v == "hard") o.mode = kGameModeHard;
             else if (v == "time") o.mode = kGameModeTime100m;
             else {
                 error = "--mode takes normal, hard or time, not \"" + v + "\"";
                 return false;
             }
             return true;
         }},
        {"--script", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             if (v.empty()) {
                 error = "--script needs a file name";
                 return false;
             }
             o.scriptPath = v;
             return true;
         }},
        {"--frames", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             unsigned long long n = 0;
             // Zero is refused separately because parseUnsigned has only an upper bound.
             if (!parseUnsigned(v, kMaxFrames, &n) || n == 0) {
                 error = "--frames takes a frame count from 1 to " + std::to_string(kMaxFrames) + ", not \"" + v + "\"";
                 return false;
             }
             o.frameLimit = static_cast<unsigned>(n);
             return true;
         }},
        {"--seed", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             unsigned long long n = 0;
             // The limit is the largest 32-bit value, so the cast to uint32_t below loses nothing.
             if (!parseUnsigned(v, 0xFFFFFFFFull, &n)) {
                 error = "--seed takes a number from 0 to 4294967295, not \"" + v + "\"";
                 return false;
             }
             // Zero is a valid seed, so a flag of its own tells "--seed 0" from no seed at all.
             o.hasSeed = true;
             o.seed = static_cast<uint32_t>(n);
             return true;
         }},
        {"--shot", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             // Only the first colon divides the value, so the file name may contain more of them.
             const size_t colon = v.find(':');
             const std::string at = colon == std::string::npos ? v : v.substr(0, colon);
             const size_t plus = at.find('+');
             unsigned long long n = 0, tick = 0;
             // For "30:title.png" there is no plus, substr(0, npos) keeps all of "30", and tick
             // stays 0. For "400+60:ad.png" n is 400 and tick 60. Frame 0 is allowed only with a
             // tick, and a written tick must be at least 1, so tick 0 in a request means that none
             // was given. The colon test has to come first, since without a colon there is no file
             // part.
             if (colon == std::string::npos || !parseUnsigned(at.substr(0, plus), kMaxFrames, &n) ||
                 (plus != std::string::npos && (!parseUnsigned(at.substr(plus + 1), kMaxFrames, &tick) || tick == 0)) ||
                 (n == 0 && plus == std::string::npos)) {
                 error = "--shot takes FRAME:FILE (a frame from 1) or FRAME+TICK:FILE, not \"" + v + "\"";
                 return false;
             }
             const std::string path = v.substr(colon + 1);
             if (!isPictureName(path)) {
                 error = "--shot writes .png or .jpg files, not \"" + path + "\"";
                 return false;
             }
             // Requests are kept in the order given, and repeated ones are not merged.
             o.shots.push_back(ShotRequest{static_cast<unsigned>(n), path, static_cast<unsigned>(tick)});
             return true;
         }},
        {"--shots", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             if (v.empty()) {
                 error = "--shots needs a folder";
                 return false;
             }
             o.shotsDir = v;
             return true;
         }},
        {"--shots-every", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             unsigned long long n = 0;
             if (!parseUnsigned(v, kMaxFrames, &n) || n == 0) {
                 error = "--shots-every takes a frame count from 1, not \"" + v + "\"";
                 return false;
             }
             o.shotsEvery = static_cast<unsigned>(n);
             return true;
         }},
        {"--runs", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             unsigned long long n = 0;
             if (!parseUnsigned(v, kMaxRuns, &n) || n == 0) {
                 error = "--runs takes a number of runs from 1 to " + std::to_string(kMaxRuns) + ", not \"" + v + "\"";
                 return false;
             }
             o.runs = static_cast<unsigned>(n);
             return true;
         }},
        {"--drop-context", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             unsigned long long n = 0;
             if (!parseUnsigned(v, kMaxFrames, &n) || n == 0) {
                 error = "--drop-context takes a frame from 1, not \"" + v + "\"";
                 return false;
             }
             // Each use adds a frame, in the order of the command line; nothing is sorted or
             // merged.
             o.dropContextAt.push_back(static_cast<unsigned>(n));
             return true;
         }},
        {"--linger", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             unsigned long long n = 0;
             // Unlike --frames, 0 is accepted here and means no extra frames, as in the usage
             // text's "--linger 0" example.
             if (!parseUnsigned(v, kMaxFrames, &n)) {
                 error = "--linger takes a frame count, not \"" + v + "\"";
                 return false;
             }
             o.linger = static_cast<unsigned>(n);
             return true;
         }},
        {"--lang", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             if (v.empty()) {
                 error = "--lang needs a language code such as en, ja or ko";
                 return false;
             }
             // Any text that isn't empty is taken; the code is not compared with the languages the
             // usage text lists.
             o.lang = v;
             return true;
         }},
        {"--ad-seconds", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             if (!parseSeconds(v, &o.adSeconds)) {
                 error = "--ad-seconds takes seconds from 0 to 600, not \"" + v + "\"";
                 return false;
             }
             return true;
         }},
        {"--size", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             // The old width has to be read first, because parseSize overwrites o.width and the
             // scale below needs both.
             const int before = o.width;
             if (!parseSize(v, &o.width, &o.height)) {
                 error = "--size takes WxH pixels, each from " + std::to_string(kMinSide) + " to " +
                         std::to_string(kMaxSide) + ", not \"" + v + "\"";
                 return false;
             }
             // After --device: the same device drawn at another size, its ad view's slot with it.
             const float k = float(o.width) / float(before);
             // Going from 640 to 320 pixels wide gives k = 0.5, so a strip of 168 pixels becomes
             // 84. Only the width counts, as the pixels per point are derived from it. Repeated
             // sizes multiply up correctly: 640 to 320 to 1280 is 0.5 times 4, the same as 640 to
             // 1280 at once.
             o.hostStrip *= k;
             o.bannerPixels *= k;
             return true;
         }},
        {"--record", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             if (v.empty()) {
                 error = "--record needs a file name";
                 return false;
             }
             o.recordPath = v;
             return true;
         }},
        {"--safe-area", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             // Sets the insets only; the strip that --device worked out from its own bottom inset
             // stays. A later --device replaces these insets.
             if (!parseInsets(v, &o.safeTop, &o.safeBottom)) {
                 error = "--safe-area takes TOP,BOTTOM insets in points (0 to 200), not \"" + v + "\"";
                 return false;
             }
             return true;
         }},
        {"--device", true,
         [](const std::string& v, DesktopOptions& o, std::string& error) {
             // A device sets size, insets and ad slot together, so it overrides a --size or
             // --safe-area given before it, while those given after it adjust the device.
             for (const DeviceShape& d : deviceShapes()) {
                 if (v != d.name) continue;
                 o.device = d.name;
                 o.width = d.width;
                 o.height = d.height;
                 o.safeTop = d.safeTop;
                 o.safeBottom = d.safeBottom;
                 // For 9:19.5 this is 640 / 320 = 2. With the 50-point banner that makes
                 // bannerPixels 100 and hostStrip (50 + 34) * 2 = 168, since the strip also covers
                 // the bottom inset. The 3:4 tablet has 768 / 768 = 1 and no inset, so both are
                 // 50.
                 const float pixelsPerPoint = float(d.width) / d.pointsWide;
                 o.bannerPixels = kStandardBannerPoints * pixelsPerPoint;
                 o.hostStrip = (kStandardBannerPoints + d.safeBottom) * pixelsPerPoint;
                 return true;
             }
             // The names come from the table, so a new shape shows up in this message by itself;
             // the list in desktopUsage is written by hand.
             error = "--device takes";
             for (const DeviceShape& d : deviceShapes()) error += std::string(" ") + d.name;
             error += ", not \"" + v + "\"";
             return false;
         }},
    };
    return table;
}

}  // namespace

// The last number of each row is the width in points, which --device divides the pixel width by,
// so it must not be zero.
const std::vector<DeviceShape>& deviceShapes() {
    // Widths of 640 pixels keep the game's two pixels a point; the insets are those phones'. The
    // phones are 320 of their points wide (two pixels a point); the tablet is 768 x 1024 points
    // at one pixel a point, so its 50-point banner is a twentieth of its height, as on a tablet.
    static const std::vector<DeviceShape> shapes = {
        {"9:16", "a classic phone, no insets", 640, 1136, 0.f, 0.f, 320.f},
        {"9:18", "an Android phone with its navigation bar (bottom 24)", 640, 1280, 0.f, 24.f, 320.f},
        {"9:19.5", "a tall phone with a notch and a home indicator (top 44, bottom 34)", 640, 1386, 44.f, 34.f, 320.f},
        {"3:4", "a tablet: under 480 points high, the tablet layouts", 768, 1024, 0.f, 0.f, 768.f},
    };
    return shapes;
}

// Reads an unsigned number up to max, in decimal or, after 0x or 0X, in hexadecimal. Signs, spaces
// and any other character make it fail, and *out is then left unchanged.
bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long* out) {
    if (text.empty()) return false;
    int base = 10;
    size_t start = 0;
    // The length test leaves a bare "0x" to the decimal branch, where the x is refused; otherwise
    // it would pass as a number without digits. A leading zero alone doesn't mean octal: "010" is
    // ten.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    }
    unsigned long long v = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // Tests before multiplying, so v can neither pass max nor overflow. With max 8192, "8192"
        // has v = 819 at its last digit and (8192 - 2) / 10 = 819, so it passes; for "8193" the
        // bound is 8189 / 10 = 818 and it fails. max must not be smaller than a digit, or the
        // subtraction wraps; the limits used here are 8192 and up.
        if (v > (max - static_cast<unsigned long long>(d)) / static_cast<unsigned long long>(base)) return false;
        v = v * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(d);
    }
    *out = v;
    return true;
}

// Returns true and fills *out, or returns false with the first problem in *error, which may be
// null. args must hold the options only, since a program name in front would be refused as an
// unexpected argument. --help doesn't end the parse, so a mistake elsewhere on the line still
// fails.
bool parseDesktopArguments(const std::vector<std::string>& args, DesktopOptions* out, std::string* error) {
    DesktopOptions o;
    std::string message;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg, value;
        bool inlineValue = false;
        const size_t eq = arg.find('=');
        // Splits "--name=value" at the first equals sign, so the value may contain others. Short
        // options are not split: "-h=1" is looked up whole and reported as unknown.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        const OptionSpec* option = nullptr;
        for (const OptionSpec& s : optionTable()) {
            if (name == s.name) option = &s;
        }
        if (!option) {
            // A leading dash suggests a mistyped option; anything else is a stray word, such as a
            // value after a switch that takes none.
            message = arg.rfind("-", 0) == 0 ? "unknown option " + name : "unexpected argument \"" + arg + "\"";
            break;
        }
        if (!option->takesValue && inlineValue) {
            message = name + " takes no value";
            break;
        }
        // "--frames=" counts as having a value, the empty one, and is left to the option's own
        // check to refuse.
        if (option->takesValue && !inlineValue) {
            if (i + 1 >= args.size()) {
                message = name + " needs a value";
                break;
            }
            // Takes the next argument whatever it looks like and steps past it, so "--script
            // --quiet" reads a file named "--quiet".
            value = args[++i];
        }
        if (!option->apply(value, o, message)) break;
    }
    // These checks wait until all options are read, so "--quiet --verbose" and "--verbose --quiet"
    // fail alike. Each one runs only while message is empty, which keeps the first problem found.
    if (message.empty() && o.quiet && o.verbose) {
        message = "--quiet and --verbose exclude each other";
    }
    if (message.empty() && o.autoplay && !o.scriptPath.empty()) {
        message = "--autoplay and --script exclude each other";
    }
    // Only --shot and --shots count as asking for pictures; --shots-every alone merely sets an
    // interval and is let through.
    if (message.empty() && o.noDraw && (!o.shots.empty() || !o.shotsDir.empty())) {
        message = "--no-draw draws no pictures for --shot or --shots";
    }
    if (message.empty() && o.noDraw && !o.dropContextAt.empty()) {
        message = "--no-draw has no GL context for --drop-context";
    }
    if (!message.empty()) {
        if (error) *error = message;
        return false;
    }
    *out = o;
    return true;
}

// The word for a mode as --mode takes it. Any value other than the two named cases gives "normal".
const char* desktopModeName(GameMode mode) {
    switch (mode) {
        case kGameModeHard: return "hard";
        case kGameModeTime100m: return "time";
        default: return "normal";
    }
}

// The help text, one string joined from adjacent literals. It is kept by hand: an option added to
// the table, or a changed default, has to be entered here too. Headless frames last 1/60 s, so the
// default of 36000 frames is ten minutes of play.
std::string desktopUsage() {
    return "usage: skyhop [options]\n"
           "Plays the climbing game from its title screen in a window, or off-screen with\n"
           "--headless (also when there is no display, or one that cannot show a window: the\n"
           "demo player plays then). Prints one summary line per run on standard output; real\n"
           "errors go to standard error, the game's debug log to skyhop.log in the writable\n"
           "folder.\n"
           "\n"
           "  --headless               render off-screen through EGL, fixed 1/60 s frames\n"
           "  --no-draw                headless without GL: the same frames and summary lines,\n"
           "                           nothing drawn (for long unattended runs)\n"
           "  --autoplay               the demo player plays: title, mode select, runs and back\n"
           "  --runs N                 the demo player plays N runs, retrying from the result\n"
           "                           panel (default 1)\n"
           "  --mode normal|hard|time  the mode the demo player picks (default normal; the normal\n"
           "                           mode while the asked one is locked)\n"
           "  --script FILE            play the touches of FILE (see hosts/desktop/README.md),\n"
           "                           e.g. --script session.txt (a recording replays so)\n"
           "  --record FILE            write every touch, key, answer and background of the\n"
           "                           session as a script, with its seed and options, e.g.\n"
           "                           --record session.txt\n"
           "  --frames N               stop after N frames (headless default 36000)\n"
           "  --seed N                 seeded random source (also SKYHOP_SEED), for repeatable runs\n"
           "  --shot FRAME:FILE        save FRAME as a .png/.jpg picture (repeatable), e.g.\n"
           "                           --shot 30:title.png; FRAME+TICK:FILE while the loop is\n"
           "                           stopped, e.g. --shot 400+60:ad.png\n"
           "  --shots DIR              save a picture every --shots-every frames (default 60)\n"
           "                           as DIR/frame-NNNNNN.png, and the last frame as DIR/end.png\n"
           "  --drop-context FRAME     throw the GL context away after FRAME and make it again,\n"
           "                           as a phone does with a new surface (repeatable; F11 in a\n"
           "                           window)\n"
           "  --linger N               headless: keep drawing N frames after the end (the demo\n"
           "                           player back at the title, or a script's last run over)\n"
           "  --size WxH               frame size in pixels (default 640x1136)\n"
           "  --device NAME            a phone's shape: its size, safe area and the ad view's\n"
           "                           slot under the game (9:16, 9:18, 9:19.5, 3:4 for a\n"
           "                           tablet), e.g. --device 9:19.5\n"
           "  --safe-area TOP,BOTTOM   the safe-area insets in points (default 0,0), e.g. 44,34\n"
           "  --lang CODE              language (en, ja, ko; default from LANG)\n"
           "  --offline                the network state is 0\n"
           "  --no-video-stock         every video ad fails\n"
           "  --ad-seconds S           how long a simulated interstitial or video shows (default 5)\n"
           "  --physics                draw the physics bodies and joints (under the play\n"
           "                           field's pictures, over its background)\n"
           "  --verbose                the game's debug log on stderr too (it always goes to\n"
           "                           skyhop.log in the writable folder, SKYHOP_DATA_DIR)\n"
           "  --quiet                  no debug log at all, not even skyhop.log\n"
           "  --probe-display          exit 0 when a window can be shown here, else 1 with the\n"
           "                           reason (scripts/run asks so), without starting the game\n"
           "  -h, --help               this text\n"
           "\n"
           "In a window: the mouse is a finger; Escape or Backspace the back key (a dialog's\n"
           "no, an ad's close); Enter a dialog's yes; F1 the leaderboard; F9/F10 background and\n"
           "foreground; F11 a new GL context.\n"
           "\n"
           "Examples:\n"
           "  skyhop                                      the window, at the title\n"
           "  skyhop --device 3:4 --lang ja               a tablet's layout, in Japanese\n"
           "  skyhop --safe-area 44,34 --size 640x1386    a tall phone's insets by hand\n"
           "  skyhop --record s.txt --seed 7              play, keeping the session in s.txt\n"
           "  skyhop --headless --script s.txt --shots p  replay it, a picture a second into p/\n"
           "  skyhop --headless --runs 3 --mode hard      the demo player: three hard runs\n"
           "  skyhop --autoplay --frames 600 --quiet      the demo in a window for ten seconds\n"
           "  skyhop --headless --shot 30:t.png --linger 0 --frames 31   a picture of the title\n"
           "  skyhop --headless --shots p --shots-every 30                two pictures a second\n"
           "  skyhop --headless --offline --no-video-stock --ad-seconds 1  the ads' failures\n"
           "  skyhop --headless --physics --shot 200:bodies.png           the physics bodies\n"
           "  skyhop --headless --no-draw --runs 100 --seed 1             a long run, no GL\n";
}

}  // namespace skyhop
