// Whole runs of the real skyhop program, headless: exit status, the summary line, the pictures
// it writes and what they show, repeatability, and the refusals of bad command lines.
#include "base/geometry.h"
#include "base/value.h"
#include "platform/image.h"
#include "platform/plist.h"
#include "base/autorelease_pool.h"
#include "base/dictionary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;  // exit status, -1 when killed
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SkyhopRuns : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override {
        char pattern[] = "/tmp/skyhop-runs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(dir, ec);
    }

    // Runs the program with args; env entries replace the environment's ("NAME=" with no value
    // removes NAME). The writable folder is a fresh one under dir unless env names another.
    Result run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
        env.emplace("SKYHOP_DATA_DIR", dir + "/data");
        env.emplace("SDL_AUDIODRIVER", "dummy");
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (!env.count(name)) envText.push_back(entry);
        }
        for (const auto& kv : env) {
            if (!kv.second.empty()) envText.push_back(kv.first + "=" + kv.second);
        }
        std::vector<char*> envp, argv;
        for (std::string& s : envText) envp.push_back(&s[0]);
        envp.push_back(nullptr);
        std::string exe = SKYHOP_EXE;
        argv.push_back(&exe[0]);
        std::vector<std::string> argsCopy = args;
        for (std::string& a : argsCopy) argv.push_back(&a[0]);
        argv.push_back(nullptr);

        const std::string outPath = dir + "/stdout.txt", errPath = dir + "/stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Result r;
        const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << exe << ": " << std::strerror(rc);
            return r;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(outPath);
        r.err = slurp(errPath);
        return r;
    }
};

const std::regex kSummary(
    "skyhop: mode=(normal|hard) height=(\\d+\\.\\d\\d)m frames=(\\d+) "
    "result=(enemy|needle|ground|hold|fall|limit)\n");

// The mean colour of the opaque pixels of the wall pictures in the sheets.
kit::Color3B wallColour() {
    kit::AutoreleasePool pool;
    double sum[3] = {0, 0, 0};
    long n = 0;
    const std::string hd = std::string(SKYHOP_TEST_ASSETS) + "/hd/";
    for (const char* sheet : {"game_parts_2", "game_parts_3"}) {
        kit::Dictionary* plist = kit::plist::readDictionaryFromFile(hd + sheet + ".plist");
        kit::Image image;
        if (!plist || !image.initWithFile(hd + sheet + ".png")) continue;
        auto* frames = plist->objectForKeyAs<kit::Dictionary>("frames");
        for (const char* name : {"game_wall1.png", "game_wall2.png", "game_wall3.png", "game_wall4.png"}) {
            auto* frame = frames ? frames->objectForKeyAs<kit::Dictionary>(name) : nullptr;
            auto* rectText = frame ? frame->objectForKeyAs<kit::String>("frame") : nullptr;
            kit::Rect rect;
            if (!rectText || !kit::plist::parseRect(rectText->getCString(), &rect)) continue;
            for (int y = int(rect.origin.y); y < int(rect.origin.y + rect.size.height); y += 2) {
                for (int x = int(rect.origin.x); x < int(rect.origin.x + rect.size.width); x += 2) {
                    const uint8_t* p = image.getData() + (size_t(y) * image.getWidth() + x) * 4;
                    if (p[3] != 255) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                    ++n;
                }
            }
        }
    }
    if (n == 0) return kit::Color3B(0, 0, 0);
    return kit::Color3B(uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n));
}

struct Column {
    double mean[3] = {0, 0, 0};
    double dark = 0;  // share of near-black pixels
};

Column column(const kit::Image& image, int x) {
    Column c;
    const int h = image.getHeight();
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = image.getData() + (size_t(y) * image.getWidth() + x) * 4;
        for (int k = 0; k < 3; ++k) c.mean[k] += p[k];
        if (p[0] + p[1] + p[2] < 48) c.dark += 1;
    }
    for (double& m : c.mean) m /= h;
    c.dark /= h;
    return c;
}

TEST_F(SkyhopRuns, AHeadlessAutoplayRunShowsThePlayField) {
    const std::string shot = dir + "/a.png";
    const Result r = run({"--headless", "--autoplay", "--seed", "7", "--frames", "1200", "--shot", "600:" + shot});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, kSummary)) << r.out;
    EXPECT_EQ(m[1], "normal");
    EXPECT_LE(std::stoi(m[3]), 1200);
    EXPECT_GT(std::stod(m[2]), 0.0);  // the run went up

    kit::Image image;
    ASSERT_TRUE(image.initWithFile(shot)) << r.err;
    ASSERT_EQ(image.getWidth(), 640);
    ASSERT_EQ(image.getHeight(), 1136);
    // Not one colour.
    std::map<uint32_t, int> colours;
    for (size_t i = 0; i < image.getDataLen(); i += 4 * 97) {
        const uint8_t* p = image.getData() + i;
        ++colours[(uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]];
    }
    EXPECT_GT(colours.size(), 50u);

    // The outer strips are rock all the way up (the camera has left the ground behind by
    // frame 600), in the colours of the wall pictures.
    const kit::Color3B rock = wallColour();
    ASSERT_GT(rock.r + rock.g + rock.b, 150) << "no wall pictures found";
    for (int x : {6, 633}) {
        SCOPED_TRACE(x);
        const Column c = column(image, x);
        EXPECT_LT(c.dark, 0.05);
        EXPECT_NEAR(c.mean[0], rock.r, 30.0);
        EXPECT_NEAR(c.mean[1], rock.g, 30.0);
        EXPECT_NEAR(c.mean[2], rock.b, 30.0);
    }
    // The middle of the shaft shows the sky behind the field: bluer than any rock, never black.
    const Column middle = column(image, 320);
    EXPECT_LT(middle.dark, 0.05);
    EXPECT_GT(middle.mean[2], rock.b + 40.0);
}

TEST_F(SkyhopRuns, TheSameSeedGivesTheSameRun) {
    // A small frame of the same shape: the same 320 x 568 points, so the same game.
    const std::vector<std::string> args = {"--headless", "--autoplay", "--seed", "7", "--frames", "900",
                                           "--size", "160x284", "--quiet"};
    const Result a = run(args);
    const Result b = run(args);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(std::regex_match(a.out, kSummary)) << a.out;
    EXPECT_EQ(a.out, b.out);
    // The variable seeds the same way as the option.
    const Result c = run({"--headless", "--autoplay", "--frames", "900", "--size", "160x284", "--quiet"},
                         {{"SKYHOP_SEED", "7"}});
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out, a.out);
}

TEST_F(SkyhopRuns, ScriptedTouchesGoThroughTheJumpArea) {
    // A touch high on the screen does not start the run; one in the lower 150 points does, and
    // with no further touch the player holds its wall until the hold timer drops it.
    const std::string high = dir + "/high.txt", low = dir + "/low.txt";
    std::ofstream(high) << "20 tap 160 151\n40 tap 10 300\n";
    std::ofstream(low) << "20 tap 160 151\n40 tap 10 150\n";
    const Result idle =
        run({"--headless", "--script", high, "--seed", "3", "--frames", "400", "--size", "160x284", "--quiet"});
    ASSERT_EQ(idle.status, 0) << idle.err;
    EXPECT_EQ(idle.out, "skyhop: mode=normal height=0.00m frames=400 result=limit\n");

    const Result held =
        run({"--headless", "--script", low, "--seed", "3", "--frames", "2000", "--size", "160x284", "--quiet"});
    ASSERT_EQ(held.status, 0) << held.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(held.out, m, kSummary)) << held.out;
    EXPECT_EQ(m[4], "hold");
    EXPECT_GT(std::stod(m[2]), 0.0);
    // Five seconds of holding at 60 frames a second, after a kick that started at frame 40.
    EXPECT_GT(std::stoi(m[3]), 40 + 300);
}

TEST_F(SkyhopRuns, ModesAndPicturesEveryFewFrames) {
    const std::string shots = dir + "/shots";
    const Result r = run({"--headless", "--autoplay", "--mode", "time", "--seed", "5", "--frames", "130",
                          "--shots", shots, "--shots-every", "60", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex("skyhop: mode=time time=\\d+\\.\\d{3}s height=\\d+\\.\\d\\dm "
                                                   "frames=\\d+ result=(enemy|needle|ground|hold|fall|goal|timeup|limit)\n")))
        << r.out;
    for (const char* name : {"frame-000060.png", "frame-000120.png", "end.png"}) {
        kit::Image image;
        EXPECT_TRUE(image.initWithFile(shots + "/" + name)) << name;
    }
    EXPECT_FALSE(fs::exists(shots + "/frame-000180.png"));

    const Result hard = run({"--headless", "--autoplay", "--mode", "hard", "--seed", "5", "--frames", "60",
                             "--size", "320x480", "--shot", "60:" + dir + "/h.jpg", "--quiet"});
    ASSERT_EQ(hard.status, 0) << hard.err;
    EXPECT_EQ(hard.out.rfind("skyhop: mode=hard ", 0), 0u) << hard.out;
    kit::Image jpeg;
    ASSERT_TRUE(jpeg.initWithFile(dir + "/h.jpg"));
    EXPECT_EQ(jpeg.getWidth(), 320);
    EXPECT_EQ(jpeg.getHeight(), 480);
}

TEST_F(SkyhopRuns, LingeringFramesComeAfterTheSummary) {
    // The run is the same with or without frames drawn after its end; only the program goes on.
    const std::vector<std::string> args = {"--headless", "--autoplay", "--mode", "hard", "--seed", "7", "--size", "160x284"};
    const Result plain = run(args);
    std::vector<std::string> lingering = args;
    lingering.insert(lingering.end(), {"--linger", "30"});
    const Result longer = run(lingering);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(longer.status, 0) << longer.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(plain.out, m, kSummary)) << plain.out;
    EXPECT_NE(m[4], "limit");  // the run ended by itself
    EXPECT_EQ(longer.out, plain.out);
    const unsigned frames = std::stoul(m[3]);
    const std::regex drawn("skyhop: (\\d+) frames in ");
    std::smatch a, b;
    ASSERT_TRUE(std::regex_search(plain.err, a, drawn));
    ASSERT_TRUE(std::regex_search(longer.err, b, drawn));
    EXPECT_EQ(std::stoul(a[1]), frames);
    EXPECT_EQ(std::stoul(b[1]), frames + 30);
}

TEST_F(SkyhopRuns, WithoutADisplayTheProgramRunsHeadless) {
    const Result r = run({"--autoplay", "--frames", "30", "--size", "160x284", "--quiet"},
                         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex("skyhop: mode=normal height=\\d+\\.\\d\\dm frames=30 result=limit\n")))
        << r.out;
}

TEST_F(SkyhopRuns, BadCommandLinesAndScriptsAreRefused) {
    const std::string script = dir + "/bad.txt";
    std::ofstream(script) << "10 tap\n9 tap\n12 fly\n";
    const struct {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        const char* message;
    } table[] = {
        {{"--headless", "--mode", "easy"}, {}, "skyhop: --mode takes normal, hard or time"},
        {{"--headless", "--frames", "0"}, {}, "skyhop: --frames takes"},
        {{"--headless", "--bogus"}, {}, "skyhop: unknown option --bogus"},
        {{"--headless", "--autoplay", "--script", script}, {}, "exclude each other"},
        {{"--headless", "--script", script}, {}, "bad.txt:2: frame 9 is before frame 10 of an earlier line"},
        {{"--headless", "--script", script}, {}, "bad.txt:3: unknown action \"fly\""},
        {{"--headless", "--script", dir + "/missing.txt"}, {}, "missing.txt: cannot be read"},
        {{"--headless", "--autoplay"}, {{"SKYHOP_SEED", "seven"}}, "SKYHOP_SEED=\"seven\" is not a number"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.message);
        const Result r = run(c.args, c.env);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(SkyhopRuns, MissingAssetsAreARealError) {
    const Result r = run({"--headless", "--autoplay", "--frames", "10"}, {{"SKYHOP_ASSETS", dir + "/no-assets"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("skyhop: no game assets under"), std::string::npos) << r.err;
}

TEST_F(SkyhopRuns, APictureThatCannotBeWrittenIsAnError) {
    // A file where the folder should be: the picture has nowhere to go.
    std::ofstream(dir + "/blocker") << "x";
    const Result r = run({"--headless", "--autoplay", "--frames", "5", "--shot", "3:" + dir + "/blocker/a.png", "--quiet"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("could not be written"), std::string::npos) << r.err;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("frames=5 result=limit")));
}

TEST_F(SkyhopRuns, HelpIsPrintedAndSucceeds) {
    const Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: skyhop", 0), 0u);
}

}  // namespace
