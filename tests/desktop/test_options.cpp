// The desktop program's command line: what each good line sets, and why each bad one is refused.
#include "desktop_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

// Splits on whitespace with no quoting, so a table line cannot hold an argument that is empty or
// has a space in it. An empty value has to be written with the equals sign, as in --lang=.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// One accepted line and the checks on what it set. The check returns void, which gtest's ASSERT
// macros need of the function they stand in.
struct GoodLine {
    const char* line;
    std::function<void(const skyhop::DesktopOptions&)> check;
};

TEST(DesktopOptions, DefaultsWithoutArguments) {
    skyhop::DesktopOptions o;
    std::string error;
    ASSERT_TRUE(skyhop::parseDesktopArguments({}, &o, &error)) << error;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.mode, kGameModeNormal);
    EXPECT_FALSE(o.autoplay);
    EXPECT_TRUE(o.scriptPath.empty());
    // The parser refuses --frames 0, so a 0 here can only mean that the option was not given.
    EXPECT_EQ(o.frameLimit, 0u);
    // A seed of 0 is valid, so whether one was given needs its own flag and cannot be read from
    // the number.
    EXPECT_FALSE(o.hasSeed);
    EXPECT_TRUE(o.shots.empty());
    EXPECT_EQ(o.shotsEvery, 60u);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 1136);
    EXPECT_FALSE(o.offline);
    EXPECT_FALSE(o.noVideoStock);
}

TEST(DesktopOptions, GoodLinesSetWhatTheySay) {
    const GoodLine table[] = {
        {"--headless --autoplay --seed 7 --shot 300:/tmp/a.png",
         [](const skyhop::DesktopOptions& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_TRUE(o.autoplay);
             EXPECT_TRUE(o.hasSeed);
             EXPECT_EQ(o.seed, 7u);
             // Stops this check when the count is wrong, so the indexing below cannot run past the
             // end of the vector.
             ASSERT_EQ(o.shots.size(), 1u);
             EXPECT_EQ(o.shots[0].frame, 300u);
             EXPECT_EQ(o.shots[0].path, "/tmp/a.png");
         }},
        // A device lays out the ad view's slot under the game: 50 of its points over its bottom inset.
        {"--device 9:19.5",
         [](const skyhop::DesktopOptions& o) {
             EXPECT_EQ(o.width, 640);
             // 640 x 19.5 / 9 is 1386.67, and the expected height is 1386: it is not rounded to
             // the nearest pixel.
             EXPECT_EQ(o.height, 1386);
             // 640 pixels across 320 points make two pixels a point, so the 50 points of the
             // banner take 100 pixels.
             EXPECT_FLOAT_EQ(o.bannerPixels, 100.f);
             // The banner's 100 pixels plus a bottom inset of 68, which is 34 points at two pixels
             // each.
             EXPECT_FLOAT_EQ(o.hostStrip, 168.f);
         }},
        {"--device 3:4",
         [](const skyhop::DesktopOptions& o) {
             EXPECT_FLOAT_EQ(o.bannerPixels, 50.f);  // a tablet's points are its pixels
             // The strip is no taller than the banner, so this shape adds no bottom inset.
             EXPECT_FLOAT_EQ(o.hostStrip, 50.f);
         }},
        {"--device 9:16 --size 320x568",
         [](const skyhop::DesktopOptions& o) {
             EXPECT_EQ(o.width, 320);
             // --size replaces the device's pixel size but keeps its layout: at 320 pixels wide a
             // point is one pixel, so 50 points take 50. The next row gives the same kind of size
             // without a device and gets no strip at all.
             EXPECT_FLOAT_EQ(o.hostStrip, 50.f);  // the same phone at half its pixels
         }},
        {"--size 320x568", [](const skyhop::DesktopOptions& o) { EXPECT_FLOAT_EQ(o.hostStrip, 0.f); }},
        {"--mode hard", [](const skyhop::DesktopOptions& o) { EXPECT_EQ(o.mode, kGameModeHard); }},
        {"--mode=time", [](const skyhop::DesktopOptions& o) { EXPECT_EQ(o.mode, kGameModeTime100m); }},
        {"--mode time --mode normal", [](const skyhop::DesktopOptions& o) { EXPECT_EQ(o.mode, kGameModeNormal); }},
        {"--seed 0", [](const skyhop::DesktopOptions& o) { EXPECT_TRUE(o.hasSeed); EXPECT_EQ(o.seed, 0u); }},
        {"--seed 4294967295", [](const skyhop::DesktopOptions& o) { EXPECT_EQ(o.seed, 4294967295u); }},
        {"--seed 0xff", [](const skyhop::DesktopOptions& o) { EXPECT_EQ(o.seed, 255u); }},
        {"--frames=1", [](const skyhop::DesktopOptions& o) { EXPECT_EQ(o.frameLimit, 1u); }},
        {"--shot 1:a.png --shot 20:b/c.JPG --shot=3:d.jpeg",
         [](const skyhop::DesktopOptions& o) {
             ASSERT_EQ(o.shots.size(), 3u);
             EXPECT_EQ(o.shots[1].frame, 20u);
             // The ending is accepted in either case, and the path keeps the letters as they were
             // typed.
             EXPECT_EQ(o.shots[1].path, "b/c.JPG");
             // Pictures stay in the order of the command line, not of their frames: here 1, 20, 3.
             EXPECT_EQ(o.shots[2].frame, 3u);
         }},
        // A colon in the file name belongs to the name.
        {"--shot 5:x:y.png", [](const skyhop::DesktopOptions& o) { EXPECT_EQ(o.shots.at(0).path, "x:y.png"); }},
        {"--shots out --shots-every 15",
         [](const skyhop::DesktopOptions& o) {
             EXPECT_EQ(o.shotsDir, "out");
             EXPECT_EQ(o.shotsEvery, 15u);
         }},
        {"--size 320x480", [](const skyhop::DesktopOptions& o) { EXPECT_EQ(o.width, 320); EXPECT_EQ(o.height, 480); }},
        {"--lang ja --offline --no-video-stock --quiet --physics",
         [](const skyhop::DesktopOptions& o) {
             EXPECT_TRUE(o.physics);
             EXPECT_EQ(o.lang, "ja");
             EXPECT_TRUE(o.offline);
             EXPECT_TRUE(o.noVideoStock);
             EXPECT_TRUE(o.quiet);
         }},
        {"--script taps.txt --linger 30 --ad-seconds 0.5",
         [](const skyhop::DesktopOptions& o) {
             EXPECT_EQ(o.scriptPath, "taps.txt");
             EXPECT_EQ(o.linger, 30u);
             EXPECT_DOUBLE_EQ(o.adSeconds, 0.5);
         }},
        {"--help", [](const skyhop::DesktopOptions& o) { EXPECT_TRUE(o.help); }},
        {"-h", [](const skyhop::DesktopOptions& o) { EXPECT_TRUE(o.help); }},
        {"--verbose --probe-display",
         [](const skyhop::DesktopOptions& o) {
             EXPECT_TRUE(o.verbose);
             EXPECT_FALSE(o.quiet);
             EXPECT_TRUE(o.probeDisplay);
         }},
        {"--no-draw --autoplay --linger 5",
         [](const skyhop::DesktopOptions& o) {
             EXPECT_TRUE(o.noDraw);
             EXPECT_EQ(o.linger, 5u);
         }},
    };
    for (const GoodLine& c : table) {
        SCOPED_TRACE(c.line);
        // Fresh options for each row, so nothing set by an earlier line can satisfy a later check.
        skyhop::DesktopOptions o;
        std::string error;
        // A refused line ends the whole test here, before its check could read options that were
        // never filled in.
        ASSERT_TRUE(skyhop::parseDesktopArguments(words(c.line), &o, &error)) << error;
        // An ASSERT that fails inside the check returns from that lambda alone, so the loop still
        // goes on to the next row.
        c.check(o);
    }
}

// Each row must fail, give a message containing its reason, and leave the caller's options as they
// were. Many rows sit just past a limit: --seed 4294967296 is one more than the largest seed
// accepted above.
TEST(DesktopOptions, BadLinesAreRefusedWithAReason) {
    const struct {
        const char* line;
        const char* reason;  // part of the message
    } table[] = {
        {"--bogus", "unknown option --bogus"},
        {"-x", "unknown option -x"},
        {"--quiet --verbose", "--quiet and --verbose exclude each other"},
        {"play", "unexpected argument \"play\""},
        {"--mode", "--mode needs a value"},
        {"--mode easy", "normal, hard or time"},
        {"--frames 0", "--frames"},
        {"--frames -5", "--frames"},
        {"--frames 12x", "--frames"},
        {"--frames 100000001", "--frames"},
        {"--seed 4294967296", "--seed"},
        {"--seed -1", "--seed"},
        {"--seed 7.5", "--seed"},
        {"--seed", "needs a value"},
        {"--shot 300", "FRAME:FILE"},
        {"--shot 0:a.png", "FRAME:FILE"},
        {"--shot x:a.png", "FRAME:FILE"},
        {"--shot 30:a.bmp", ".png or .jpg"},
        {"--shot 30:", ".png or .jpg"},
        {"--shots-every 0", "--shots-every"},
        {"--size 640", "WxH"},
        {"--size 8x8", "WxH"},
        {"--size 640x99999", "WxH"},
        {"--size 640x-1136", "WxH"},
        {"--headless=yes", "--headless takes no value"},
        {"--ad-seconds -1", "--ad-seconds"},
        {"--ad-seconds nan", "--ad-seconds"},
        {"--ad-seconds 601", "--ad-seconds"},
        {"--lang=", "--lang needs a language code"},
        {"--script=", "--script needs a file name"},
        {"--autoplay --script taps.txt", "exclude each other"},
        // Nothing is drawn, so there is no picture to save.
        {"--no-draw --shot 30:a.png", "--no-draw draws no pictures"},
        {"--shots out --no-draw", "--no-draw draws no pictures"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.line);
        skyhop::DesktopOptions o;
        // The value 1 is neither the default 640 nor a width in the table, so both a reset to
        // defaults and a half-applied --size would show.
        o.width = 1;  // must stay untouched
        std::string error;
        // EXPECT and not ASSERT, so one line wrongly accepted does not hide the results of the
        // rows after it.
        EXPECT_FALSE(skyhop::parseDesktopArguments(words(c.line), &o, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << "message: " << error;
        EXPECT_EQ(o.width, 1);
    }
}

// The names are listed by hand, so an option is looked for only if it stands here. The space after
// --shot and --shots matters: without it, the text of --shots-every would satisfy both searches.
TEST(DesktopOptions, UsageNamesEveryOption) {
    const std::string usage = skyhop::desktopUsage();
    for (const char* name : {"--mode", "--headless", "--autoplay", "--script", "--frames", "--seed", "--shot ",
                             "--shots ", "--shots-every", "--linger", "--size", "--lang", "--offline",
                             "--no-video-stock", "--ad-seconds", "--physics", "--quiet", "--verbose", "--probe-display",
                             "-h, --help", "--no-draw"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

// The second argument is the largest value allowed, itself included: with a limit of 10, 11 is
// refused at the end of this test.
TEST(DesktopOptions, StrictNumbers) {
    unsigned long long v = 0;
    EXPECT_TRUE(skyhop::parseUnsigned("0", 10, &v));
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(skyhop::parseUnsigned("0x1F", 100, &v));
    // Hexadecimal digits count in capitals too: 0x1F is 1 x 16 + 15.
    EXPECT_EQ(v, 31u);
    // The largest 64-bit value with itself as the limit: the range check must accept it without
    // overflowing.
    EXPECT_TRUE(skyhop::parseUnsigned("18446744073709551615", ~0ull, &v));
    EXPECT_EQ(v, ~0ull);
    // The whole text must be the number. The standard strtoull would skip the leading space, take
    // either sign and stop quietly at a stray letter. The last entry is one more than 64 bits can
    // hold and would wrap to 0, so overflow has to be noticed while the digits are read.
    for (const char* bad : {"", " 1", "1 ", "+1", "-1", "0x", "1e3", "011x", "18446744073709551616"}) {
        EXPECT_FALSE(skyhop::parseUnsigned(bad, ~0ull, &v)) << bad;
    }
    EXPECT_FALSE(skyhop::parseUnsigned("11", 10, &v));
}

}  // namespace
