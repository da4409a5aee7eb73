// The pictures of docs/screens are what the game draws today: each language's screens drawn
// again by skyhop_screens and compared with the committed ones. Software rasterisers may differ
// in a few edge pixels, so a small share of pixels may differ by more than a small amount.
#include "render/image_io.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {


constexpr int kTolerance = 24;             // per channel, 0..255
constexpr double kMaxDifferentShare = 0.004;  // of the picture's pixels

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
        size_t differing = 0;
        for (size_t i = 0; i < got.size(); i += 4) {
            for (int c = 0; c < 4; ++c) {
                if (std::abs(int(got[i + c]) - int(want[i + c])) > kTolerance) {
                    ++differing;
                    break;
                }
            }
        }
        EXPECT_LE(double(differing), kMaxDifferentShare * ww * wh)
            << differing << " pixels differ: run scripts/screens, look at the pictures and commit them";
    }
    // A failed comparison's pictures stay for a look.
    if (HasFailure()) folder.keep();
}

INSTANTIATE_TEST_SUITE_P(Languages, Screens, ::testing::Values("en", "ja", "ko"));

}  // namespace
