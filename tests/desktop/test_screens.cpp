// The pictures of docs/screens are what the game draws today: each language's screens drawn
// again by skyhop_screens and compared with the committed ones. Software rasterisers may differ
// in a few edge pixels, so a small share of pixels may differ by more than a small amount.
#include "render/image_io.h"
#include "screen_tolerance.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {


const char* const kScreens[] = {"title",       "mode_locked", "mode_unlocked", "howto",         "play_normal",
                                "play_hard",   "play_time",   "pause",         "cover",         "result_record",
                                "result_no_time", "exit"};

bool readPicture(const std::string& path, std::vector<uint8_t>& rgba, int& w, int& h) {
    const auto bytes = kit::image_io::readFile(path);
    return !bytes.empty() && kit::image_io::decodeRGBA(bytes.data(), bytes.size(), rgba, w, h);
}

class Screens : public ::testing::TestWithParam<const char*> {};

TEST_P(Screens, DocsPicturesAreUpToDate) {
    const std::string lang = GetParam();
    test_support::TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string out = folder.path();

    std::string exe = SKYHOP_SCREENS_EXE;
    std::string langArg = "--lang", langValue = lang, outArg = "--out", outValue = out;
    char* argv[] = {&exe[0], &langArg[0], &langValue[0], &outArg[0], &outValue[0], nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "skyhop_screens --lang " << lang << " failed";

    for (const char* screen : kScreens) {
        const std::string name = std::string(screen) + "_" + lang + ".png";
        SCOPED_TRACE(name);
        std::vector<uint8_t> want, got;
        int ww = 0, wh = 0, gw = 0, gh = 0;
        ASSERT_TRUE(readPicture(std::string(SKYHOP_SCREENS_DIR) + "/" + name, want, ww, wh))
            << "docs/screens has no " << name << " (scripts/screens draws it)";
        ASSERT_TRUE(readPicture(out + "/" + name, got, gw, gh));
        ASSERT_EQ(gw, ww);
        ASSERT_EQ(gh, wh);
        const size_t differing = skyhop::screenPixelsDiffering(got, want);
        EXPECT_TRUE(skyhop::screenWithinTolerance(differing, ww, wh))
            << differing << " pixels differ: run scripts/screens, look at the pictures and commit them";
    }
    // A failed comparison's pictures stay for a look.
    if (HasFailure()) folder.keep();
}

INSTANTIATE_TEST_SUITE_P(Languages, Screens, ::testing::Values("en", "ja", "ko"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

std::vector<uint8_t> fileBytes(const std::string& path) { return kit::image_io::readFile(path); }

TEST(ScreensKeepClose, OnlyPicturesBeyondTheToleranceAreWritten) {
    // A folder holding the committed English pictures, one off by one in a channel on a few
    // pixels (another machine's rasteriser), one painted over: only the painted one is rewritten.
    test_support::TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    std::string out = folder.path();
    out.pop_back();  // paths below are written as out + "/name"
    for (const char* screen : kScreens) {
        const std::string name = std::string(screen) + "_en.png";
        std::filesystem::copy_file(std::string(SKYHOP_SCREENS_DIR) + "/" + name, out + "/" + name);
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(readPicture(out + "/title_en.png", rgba, w, h));
    for (size_t i = 0; i < 200 * 4; i += 4) rgba[i] = uint8_t(rgba[i] < 255 ? rgba[i] + 1 : rgba[i] - 1);
    ASSERT_TRUE(kit::image_io::writeFile(out + "/title_en.png", rgba.data(), w, h));
    const std::vector<uint8_t> nearlyTitle = fileBytes(out + "/title_en.png");
    ASSERT_TRUE(readPicture(out + "/pause_en.png", rgba, w, h));
    std::fill(rgba.begin(), rgba.end(), uint8_t(0));
    ASSERT_TRUE(kit::image_io::writeFile(out + "/pause_en.png", rgba.data(), w, h));

    const std::string listing = out + "/listing.txt";
    const std::string command = std::string(SKYHOP_SCREENS_EXE) + " --lang en --out " + out + " --keep-close >" + listing;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<uint8_t> said = fileBytes(listing);
    const std::string text(said.begin(), said.end());
    EXPECT_NE(text.find("wrote " + out + "/pause_en.png\n"), std::string::npos) << text;
    EXPECT_NE(text.find("kept " + out + "/title_en.png\n"), std::string::npos) << text;
    EXPECT_EQ(fileBytes(out + "/title_en.png"), nearlyTitle) << "a picture within the tolerance was rewritten";
    EXPECT_TRUE(skyhop::screenFilesMatch(out + "/pause_en.png", std::string(SKYHOP_SCREENS_DIR) + "/pause_en.png"));
    for (const auto& entry : std::filesystem::directory_iterator(out))
        EXPECT_EQ(entry.path().string().find(".new.png"), std::string::npos) << entry.path();
    if (HasFailure()) folder.keep();
}

// The host's layout on the phones' shapes: every screen drawn as the desktop program lays it out
// on that device (the ad view's slot under the game's view), with the banners the game asks for;
// no button may leave the game's frame or meet a banner.
struct Shape {
    const char* device;
    const char* lang;
};

struct Box {
    float x, y, w, h;
    bool meets(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    bool inside(const Box& o) const {
        constexpr float kSlack = 0.01f;
        return x >= o.x - kSlack && y >= o.y - kSlack && x + w <= o.x + o.w + kSlack && y + h <= o.y + o.h + kSlack;
    }
};

struct ScreenLayout {
    std::vector<Box> frame, buttons, banners;
};

class HostLayout : public ::testing::TestWithParam<Shape> {};

TEST_P(HostLayout, NoButtonMeetsABannerOrLeavesTheFrame) {
    const Shape shape = GetParam();
    test_support::TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    // A quarter of the pixels: the same design points, drawn quicker.
    const std::string command = std::string(SKYHOP_SCREENS_EXE) + " --lang " + shape.lang + " --device " + shape.device +
                                " --scale 0.25 --out " + folder.path();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::map<std::string, ScreenLayout> screens;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char name[128], what[16];
        Box b{};
        if (std::sscanf(line, "layout %127s %15s %f %f %f %f", name, what, &b.x, &b.y, &b.w, &b.h) != 6) continue;
        ScreenLayout& screen = screens[name];
        const std::string kind = what;
        (kind == "frame" ? screen.frame : kind == "button" ? screen.buttons : screen.banners).push_back(b);
    }
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    // The screens where the game shows a banner, and so the ones where it matters.
    for (const char* name : {"title", "pause", "result_record", "result_no_time", "mode_after_run", "title_after_run"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(screens.count(name), 1u) << "the screen was not drawn";
        EXPECT_FALSE(screens[name].banners.empty()) << "no banner came up";
        EXPECT_FALSE(screens[name].buttons.empty());
    }
    for (const auto& [name, screen] : screens) {
        SCOPED_TRACE(name);
        ASSERT_EQ(screen.frame.size(), 1u);
        for (const Box& button : screen.buttons) {
            const std::string where = "button at " + std::to_string(button.x) + "," + std::to_string(button.y) + " " +
                                      std::to_string(button.w) + "x" + std::to_string(button.h);
            EXPECT_TRUE(button.inside(screen.frame[0])) << where << " leaves the game's frame";
            for (const Box& banner : screen.banners) {
                EXPECT_FALSE(button.meets(banner)) << where << " meets the banner at " << banner.y;
            }
        }
    }
}

std::vector<Shape> allShapes() {
    std::vector<Shape> shapes;
    for (const char* device : {"9:16", "9:19.5", "3:4"}) {
        for (const char* lang : {"en", "ja", "ko"}) shapes.push_back({device, lang});
    }
    return shapes;
}

INSTANTIATE_TEST_SUITE_P(Devices, HostLayout, ::testing::ValuesIn(allShapes()),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             std::string name = std::string("device_") + info.param.device + "_" + info.param.lang;
                             for (char& c : name) {
                                 if (c == ':' || c == '.') c = '_';
                             }
                             return name;
                         });

}  // namespace
