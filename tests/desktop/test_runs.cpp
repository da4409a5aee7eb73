// Whole runs of the real skyhop program, headless: exit status, the summary line, the pictures
// it writes and what they show, repeatability, and the refusals of bad command lines. The program
// starts at the title; the demo player and the scripts go through the menus into the runs.
#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/PLXGameManager.h"

#include "base/geometry.h"
#include "nodes/sprite_sheet.h"
#include "base/value.h"
#include "platform/image.h"
#include "platform/plist.h"
#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    test_support::TempDir folder;
    std::string dir;

    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        dir = folder.path();
        dir.pop_back();  // paths below are written as dir + "/name"
    }
    void TearDown() override {
        // A failed run's files stay for a look.
        if (HasFailure()) folder.keep();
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

// Saved records in folder, as the game writes them: the normal mode's best (metres) and the two
// unlock flags; the how-to has been seen (so a script's way to a run is the same every time).
void writeRecords(const std::string& folder, double normalBest, bool over100, bool over500) {
    kit::FileUtils::createDirectories(folder);
    kit::FileUtils::getInstance()->setWritablePath(folder);
    kit::UserDefault::purge();
    PLXGameManager* manager = PLXGameManager::sharedInstance();
    manager->getScoreEt(kGameModeNormal)->highScore = normalBest;
    manager->commonEt->isOver100m = over100;
    manager->commonEt->isOver500m = over500;
    manager->commonEt->isExplain = true;
    manager->saveData();
    kit::UserDefault::purge();
}

// A script's way from the title into the first run of a fresh install: start, the normal mode,
// the how-to's start; the run is playable by frame kFirstRunFrame.
const char* const kToFirstRun =
    "10 press cmm_btn_start_u.png\n"
    "40 press mode_1_btn_u.png\n"
    "70 press cmm_btn_start_u.png\n";
constexpr int kFirstRunFrame = 120;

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
        const std::string text = kit::FileUtils::getInstance()->getStringFromFile(hd + sheet + ".plist");
        kit::SpriteSheet parsed;
        std::string error;
        kit::Image image;
        if (!kit::parseSpriteSheet(text.data(), text.size(), &parsed, &error) || !image.initWithFile(hd + sheet + ".png"))
            continue;
        for (const kit::SpriteSheetFrame& frame : parsed.frames) {
            if (frame.name.rfind("game_wall", 0) != 0) continue;
            // Opaque pixels read the same stored straight or premultiplied.
            std::vector<kit::Rect> rects;
            for (const kit::SpriteSheetPiece& piece : frame.pieces) rects.push_back(piece.rect);
            if (rects.empty()) rects.push_back(frame.rect);
            for (const kit::Rect& rect : rects) {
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
    // Through the menus (about two seconds) into a run, and ten seconds of play.
    const Result r = run({"--headless", "--autoplay", "--seed", "7", "--frames", "1400", "--shot", "720:" + shot});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, kSummary)) << r.out;
    EXPECT_EQ(m[1], "normal");
    EXPECT_LE(std::stoi(m[3]), 1400 - 60);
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
    // then), in the colours of the wall pictures.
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
                                           "--size", "40x71", "--quiet"};
    const Result a = run(args);
    const Result b = run(args);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(std::regex_match(a.out, kSummary)) << a.out;
    EXPECT_EQ(a.out, b.out);
    // The variable seeds the same way as the option.
    const Result c = run({"--headless", "--autoplay", "--frames", "900", "--size", "40x71", "--quiet"},
                         {{"SKYHOP_SEED", "7"}});
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out, a.out);
}

TEST_F(SkyhopRuns, ScriptedTouchesGoThroughTheJumpArea) {
    // A touch high on the screen does not start the run; one in the lower 150 points does, and
    // with no further touch the player holds its wall until the hold timer drops it.
    const std::string high = dir + "/high.txt", low = dir + "/low.txt";
    std::ofstream(high) << kToFirstRun << "130 tap 160 151\n150 tap 10 300\n";
    std::ofstream(low) << kToFirstRun << "130 tap 160 151\n150 tap 10 150\n";
    const Result idle =
        run({"--headless", "--script", high, "--seed", "3", "--frames", "500", "--size", "40x71", "--quiet"});
    ASSERT_EQ(idle.status, 0) << idle.err;
    std::smatch i;
    ASSERT_TRUE(std::regex_match(idle.out, i, std::regex("skyhop: mode=normal height=0.00m frames=(\\d+) result=limit\n")))
        << idle.out;
    EXPECT_GT(std::stoi(i[1]), 500 - kFirstRunFrame) << "the run was on screen from before frame " << kFirstRunFrame;

    const Result held =
        run({"--headless", "--script", low, "--seed", "3", "--frames", "2000", "--size", "40x71", "--quiet"});
    ASSERT_EQ(held.status, 0) << held.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(held.out, m, kSummary)) << held.out;
    EXPECT_EQ(m[4], "hold");
    EXPECT_GT(std::stod(m[2]), 0.0);
    // Five seconds of holding at 60 frames a second, after the kick.
    EXPECT_GT(std::stoi(m[3]), 300);
}

TEST_F(SkyhopRuns, ModesAndPicturesEveryFewFrames) {
    const std::string shots = dir + "/shots";
    writeRecords(dir + "/data", 600.0, true, true);
    const Result r = run({"--headless", "--autoplay", "--mode", "time", "--seed", "5", "--frames", "250",
                          "--shots", shots, "--shots-every", "60", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex("skyhop: mode=time time=\\d+\\.\\d{3}s height=\\d+\\.\\d\\dm "
                                                   "frames=\\d+ result=(enemy|needle|ground|hold|fall|goal|timeup|limit)\n")))
        << r.out;
    for (const char* name : {"frame-000060.png", "frame-000120.png", "frame-000240.png", "end.png"}) {
        kit::Image image;
        EXPECT_TRUE(image.initWithFile(shots + "/" + name)) << name;
    }
    EXPECT_FALSE(fs::exists(shots + "/frame-000300.png"));

    const Result hard = run({"--headless", "--autoplay", "--mode", "hard", "--seed", "5", "--frames", "200",
                             "--size", "320x480", "--shot", "200:" + dir + "/h.jpg", "--quiet"});
    ASSERT_EQ(hard.status, 0) << hard.err;
    EXPECT_EQ(hard.out.rfind("skyhop: mode=hard ", 0), 0u) << hard.out;
    kit::Image jpeg;
    ASSERT_TRUE(jpeg.initWithFile(dir + "/h.jpg"));
    EXPECT_EQ(jpeg.getWidth(), 320);
    EXPECT_EQ(jpeg.getHeight(), 480);
}

TEST_F(SkyhopRuns, LingeringFramesComeAfterTheSummary) {
    // The run is the same with or without frames drawn after the end (the demo player back at the
    // title); only the program goes on.
    writeRecords(dir + "/data", 600.0, true, true);
    const std::vector<std::string> args = {"--headless", "--autoplay", "--mode", "hard", "--seed", "7", "--size", "40x71"};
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
    EXPECT_GT(std::stoul(a[1]), frames) << "the menus before and after the run are drawn too";
    EXPECT_EQ(std::stoul(b[1]), std::stoul(a[1]) + 30);
}

TEST_F(SkyhopRuns, WithoutADisplayTheProgramRunsHeadless) {
    const Result r = run({"--autoplay", "--frames", "300", "--size", "40x71", "--quiet"},
                         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex("skyhop: mode=normal height=\\d+\\.\\d\\dm frames=\\d+ result=limit\n")))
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
    EXPECT_EQ(r.out, "") << "five frames end at the title, before any run";
}

// Lines of text that match re, in order.
std::vector<std::smatch> matchingLines(const std::string& text, const std::regex& re) {
    std::vector<std::smatch> found;
    auto begin = std::sregex_iterator(text.begin(), text.end(), re);
    for (auto it = begin; it != std::sregex_iterator(); ++it) found.push_back(*it);
    return found;
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The screens of analytics.log in order ("TopView", ...).
std::vector<std::string> screensOf(const std::string& log) {
    std::vector<std::string> names;
    for (const std::smatch& m : matchingLines(log, std::regex("\tscene\t([A-Za-z]+)\n"))) names.push_back(m[1]);
    return names;
}

const std::regex kHardLine("skyhop: mode=hard height=(\\d+\\.\\d\\d)m frames=(\\d+) result=(enemy|needle|ground|hold|fall)\n");

TEST_F(SkyhopRuns, SixRunsGoOnThroughTheResultPanelWithTheFifthPlayInterstitial) {
    // Hard runs are the short ones; the records open the hard mode (and have seen the how-to).
    writeRecords(dir + "/data", 600.0, true, true);
    const Result r = run({"--headless", "--autoplay", "--runs", "6", "--mode", "hard", "--seed", "11", "--size",
                          "40x71", "--ad-seconds", "0.1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = matchingLines(r.out, kHardLine);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(countOf(r.out, "\n"), 6u) << "one line per run and nothing else: " << r.out;
    // One interstitial: after the fifth play's result.
    EXPECT_EQ(countOf(r.err, "DesktopUtils: interstitial starts"), 1u);
    EXPECT_EQ(countOf(r.err, "DesktopUtils: interstitial closed"), 1u);
    // Title, mode select, six runs each with its result, back to the mode select and the title.
    const std::vector<std::string> screens = screensOf(slurp(dir + "/data/analytics.log"));
    ASSERT_GE(screens.size(), 3u + 12u + 2u);
    EXPECT_EQ(screens[0], "TopView");
    EXPECT_EQ(screens[1], "ModeView");
    EXPECT_EQ(screens[screens.size() - 2], "ModeView");
    EXPECT_EQ(screens.back(), "TopView");
    EXPECT_EQ(std::count(screens.begin(), screens.end(), "GameScoreHardView"), 6);
    // A continue (taken on the first result of 100 m or more) shows the result once more.
    const long continues = long(countOf(r.err, "skyhop: the run goes on after a continue"));
    EXPECT_LE(continues, 1);
    EXPECT_EQ(std::count(screens.begin(), screens.end(), "ResultScoreHardView"), 6 + continues);
    if (continues == 1) EXPECT_EQ(countOf(r.err, "(tag 101) answered yes"), 1u);
    EXPECT_EQ(countOf(r.err, "(tag 10001)"), 0u) << "nobody pressed back";
}

TEST_F(SkyhopRuns, TheSameSeedPlaysTheSameRunsThroughTheMenus) {
    writeRecords(dir + "/data", 600.0, true, true);
    const std::vector<std::string> args = {"--headless", "--autoplay", "--runs", "2", "--mode", "hard",
                                           "--seed", "4", "--size", "40x71", "--quiet"};
    const Result a = run(args);
    writeRecords(dir + "/data2", 600.0, true, true);
    const Result b = run(args, {{"SKYHOP_DATA_DIR", dir + "/data2"}});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(matchingLines(a.out, kHardLine).size(), 2u) << a.out;
    EXPECT_EQ(a.out, b.out);
}

TEST_F(SkyhopRuns, UndrawnRunsPlayTheSameFramesAsDrawnOnes) {
    // The demo player through the menus and two runs, and a script into a run: --no-draw gives
    // the same summary lines and the same number of frames as drawing them.
    const std::string script = dir + "/script.txt";
    std::ofstream(script) << kToFirstRun << "130 tap\n190 tap\n260 tap\n";
    const std::vector<std::vector<std::string>> cases = {
        {"--autoplay", "--runs", "2", "--mode", "hard", "--seed", "4", "--size", "40x71"},
        {"--script", script, "--seed", "3", "--frames", "900", "--size", "40x71"},
    };
    const std::regex drawn("skyhop: (\\d+) frames in ");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string data = dir + "/data" + std::to_string(i);
        if (i == 0) {  // the hard mode is open
            writeRecords(data + "-drawn", 600.0, true, true);
            writeRecords(data + "-undrawn", 600.0, true, true);
        }
        std::vector<std::string> drawnArgs = cases[i], undrawnArgs = cases[i];
        drawnArgs.push_back("--headless");
        undrawnArgs.push_back("--no-draw");
        const Result a = run(drawnArgs, {{"SKYHOP_DATA_DIR", data + "-drawn"}});
        const Result b = run(undrawnArgs, {{"SKYHOP_DATA_DIR", data + "-undrawn"}});
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_FALSE(matchingLines(a.out, std::regex("skyhop: mode=.*")).empty()) << a.out;
        EXPECT_EQ(b.out, a.out);
        std::smatch fa, fb;
        ASSERT_TRUE(std::regex_search(a.err, fa, drawn)) << a.err;
        ASSERT_TRUE(std::regex_search(b.err, fb, drawn)) << b.err;
        EXPECT_EQ(fb[1], fa[1]);
    }
}

TEST_F(SkyhopRuns, TheModesOpenAtTheirNormalBests) {
    // The title turns the normal best into the unlocks; a locked mode is tried, then the normal one
    // is played.
    const struct {
        const char* mode;
        double best;
        const char* played;
    } table[] = {
        {"time", 99.99, "normal"}, {"time", 100.0, "time"}, {"hard", 499.99, "normal"}, {"hard", 500.0, "hard"},
    };
    int n = 0;
    for (const auto& c : table) {
        SCOPED_TRACE(std::string(c.mode) + " at " + std::to_string(c.best));
        const std::string data = dir + "/data" + std::to_string(n++);
        writeRecords(data, c.best, false, false);
        const Result r = run({"--headless", "--autoplay", "--mode", c.mode, "--seed", "3", "--frames", "400",
                              "--size", "40x71", "--quiet"},
                             {{"SKYHOP_DATA_DIR", data}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(std::string("skyhop: mode=") + c.played + " ", 0), 0u) << r.out;
    }
}

TEST_F(SkyhopRuns, AFreshFolderOpensTheTimeAttackOnceANormalRunReaches100m) {
    // Asked for the time attack on a fresh install: the normal mode (through the how-to) until a
    // run reaches 100 m; the next visit of the mode select finds the time attack open.
    const Result r = run({"--headless", "--autoplay", "--runs", "2", "--mode", "time", "--seed", "7", "--size",
                          "40x71", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = matchingLines(r.out, std::regex("skyhop: mode=(normal|time) (time=\\S+ )?height=(\\d+\\.\\d\\d)m"));
    ASSERT_EQ(lines.size(), 2u) << r.out;
    ASSERT_EQ(lines[0][1], "normal");
    ASSERT_GE(std::stod(lines[0][3]), 100.0) << "this seed's first run must reach 100 m: " << r.out;
    EXPECT_EQ(lines[1][1], "time");
    const std::vector<std::string> screens = screensOf(slurp(dir + "/data/analytics.log"));
    EXPECT_EQ(std::count(screens.begin(), screens.end(), "HowtoView"), 1);
    EXPECT_EQ(std::count(screens.begin(), screens.end(), "GameTimeView"), 1);
}

TEST_F(SkyhopRuns, TheExitQuestionIsDrawnOverTheGameAndAnsweredByATouch) {
    // The back key on the title asks; the question covers the screen (nothing below reacts) and a
    // touch on its yes button ends the program through the game's runExit.
    const std::string script = dir + "/exit.txt", shot = dir + "/exit.png";
    std::ofstream(script) << "20 back\n40 tap 160 420\n60 tap 221 257\n";
    const Result r = run({"--headless", "--script", script, "--size", "320x568", "--shot", "30:" + shot});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "") << "no run was played";
    EXPECT_NE(r.err.find("(tag 10001) answered yes"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("DesktopUtils: runExit"), std::string::npos);
    EXPECT_EQ(countOf(r.err, "demo player"), 0u);
    EXPECT_EQ(countOf(r.err, "ModeView"), 0u) << "the touch on the start button under the question did nothing";
    const std::vector<std::string> screens = screensOf(slurp(dir + "/data/analytics.log"));
    EXPECT_EQ(std::count(screens.begin(), screens.end(), "ModeView"), 0) << "the start button below was not reached";
    // The panel: a light band across the middle of the dimmed title.
    kit::Image image;
    ASSERT_TRUE(image.initWithFile(shot));
    const uint8_t* p = image.getData() + (size_t(568 - 257 - 40) * image.getWidth() + 36) * 4;
    EXPECT_GT(p[0] + p[1] + p[2], 3 * 230) << "the dialog's panel";
}

TEST_F(SkyhopRuns, HelpIsPrintedAndSucceeds) {
    const Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: skyhop", 0), 0u);
}

}  // namespace
