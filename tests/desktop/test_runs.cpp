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

#include "golden.h"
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
    // removes NAME). The writable folder is a fresh one under dir unless env names another. The
    // debug log is read on stderr (--verbose) unless the arguments say --quiet or quiet is false.
    Result run(const std::vector<std::string>& givenArgs, std::map<std::string, std::string> env = {},
               bool verbose = true) {
        std::vector<std::string> args = givenArgs;
        if (verbose && std::find(args.begin(), args.end(), "--quiet") == args.end()) args.insert(args.begin(), "--verbose");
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

// A display number nobody serves on this machine.
std::string deadDisplay() {
    for (int n = 987;; ++n) {
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
    }
}

TEST_F(SkyhopRuns, ADisplayThatCannotShowAWindowFallsBackToTheHeadlessDemo) {
    // A stale DISPLAY or a driver that draws nowhere would leave the game at its title in a
    // window nobody sees: the program says so and the demo player plays headless.
    const std::vector<std::map<std::string, std::string>> envs = {
        {{"DISPLAY", deadDisplay()}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
        {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "skyhop-test-none"}, {"SDL_VIDEODRIVER", ""}},
        {{"SDL_VIDEODRIVER", "offscreen"}},
        {{"SDL_VIDEODRIVER", "dummy"}},
    };
    for (const auto& env : envs) {
        const std::string name = env.begin()->first + "=" + env.begin()->second;
        const Result r = run({"--frames", "300", "--size", "40x71"}, env, false);
        ASSERT_EQ(r.status, 0) << name << "\n" << r.err;
        EXPECT_NE(r.err.find("skyhop: no window can be shown here ("), std::string::npos) << name << "\n" << r.err;
        EXPECT_NE(r.err.find("playing headless instead, the demo player plays"), std::string::npos) << r.err;
        EXPECT_TRUE(std::regex_match(r.out, std::regex("skyhop: mode=normal height=\\d+\\.\\d\\dm frames=\\d+ result=limit\n")))
            << name << ": the demo player did not play\n" << r.out;
        const Result probe = run({"--probe-display"}, env, false);
        EXPECT_EQ(probe.status, 1) << name;
        EXPECT_EQ(probe.out.rfind("skyhop: no window can be shown here: ", 0), 0u) << probe.out;
    }
    const Result none = run({"--probe-display"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}, false);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER is set"), std::string::npos) << none.out;
}

TEST_F(SkyhopRuns, TheDebugLogGoesToTheWritableFolderAndToStderrOnlyWhenVerbose) {
    const std::vector<std::string> args = {"--headless", "--autoplay", "--frames", "300", "--size", "40x71", "--seed", "3"};
    const std::regex summary("skyhop: mode=normal height=\\d+\\.\\d\\dm frames=\\d+ result=limit\n");
    // Each play from a fresh folder, so each plays the same frames.
    auto fresh = [this](const char* name) { return std::map<std::string, std::string>{{"SKYHOP_DATA_DIR", dir + "/" + name}}; };
    std::string logFile = dir + "/plain/skyhop.log";

    const Result plain = run(args, fresh("plain"), false);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(std::regex_match(plain.out, summary)) << plain.out;
    EXPECT_EQ(plain.err, "") << "only real errors go to stderr by default";
    const std::string written = slurp(logFile);
    EXPECT_NE(written.find("skyhop: view ready"), std::string::npos) << written;
    EXPECT_NE(written.find("skyhop: start-up"), std::string::npos);
    EXPECT_EQ(written.find("is asked for as"), std::string::npos) << "a texture asked for in two forms:\n" << written;

    const Result verbose = run(args, fresh("verbose"), true);
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(verbose.out, plain.out);
    EXPECT_NE(verbose.err.find("skyhop: view ready"), std::string::npos) << verbose.err;
    EXPECT_NE(slurp(dir + "/verbose/skyhop.log").find("skyhop: view ready"), std::string::npos)
        << "the file is written with --verbose too";

    std::vector<std::string> quietArgs = args;
    quietArgs.push_back("--quiet");
    const Result quiet = run(quietArgs, fresh("quiet"), false);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, plain.out);
    EXPECT_EQ(quiet.err, "");
    EXPECT_FALSE(fs::exists(dir + "/quiet/skyhop.log"));

    // A writable folder that cannot hold the log: said once, and the log comes to stderr.
    std::ofstream(dir + "/not-a-folder") << "a file";
    const Result nowhere = run(args, {{"SKYHOP_DATA_DIR", dir + "/not-a-folder/data"}}, false);
    EXPECT_NE(nowhere.err.find("skyhop: the log " + dir + "/not-a-folder/data/skyhop.log could not be written; "
                               "it goes to standard error"),
              std::string::npos)
        << nowhere.err;
    EXPECT_NE(nowhere.err.find("skyhop: view ready"), std::string::npos) << nowhere.err;

    const Result both = run({"--quiet", "--verbose"}, {}, false);
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--quiet and --verbose exclude each other"), std::string::npos) << both.err;
}

TEST_F(SkyhopRuns, AWindowWithoutASoundCardKeepsStderrFreeOfTheSoundLibrarysNoise) {
    // The window opens SDL's real sound; what ALSA says about a missing card goes to the log.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string command = "xvfb-run -a -s '-screen 0 800x700x24' env -u SDL_AUDIODRIVER -u SKYHOP_AUDIO SKYHOP_DATA_DIR=" +
                                dir + "/wdata " + SKYHOP_EXE + " --autoplay --frames 240 --size 320x568 >" + dir +
                                "/w.out 2>" + dir + "/w.err";
    ASSERT_EQ(std::system(command.c_str()), 0) << slurp(dir + "/w.err");
    EXPECT_EQ(slurp(dir + "/w.err").find("ALSA"), std::string::npos) << slurp(dir + "/w.err");
    EXPECT_EQ(slurp(dir + "/w.err").find("no window can be shown"), std::string::npos) << "the virtual display shows windows";
    EXPECT_NE(slurp(dir + "/wdata/skyhop.log").find("skyhop: view ready"), std::string::npos);
    EXPECT_NE(slurp(dir + "/w.out").find("result=limit"), std::string::npos) << slurp(dir + "/w.out");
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
    if (continues == 1) {
        EXPECT_EQ(countOf(r.err, "(tag 101) answered yes"), 1u);
    }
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


// --- host services drawn over the game, recorded sessions, phone shapes ----------------------

std::vector<uint8_t> pixelsOf(const std::string& path, int* w, int* h) {
    kit::Image image;
    if (!image.initWithFile(path)) return {};
    *w = image.getWidth();
    *h = image.getHeight();
    return std::vector<uint8_t>(image.getData(), image.getData() + size_t(*w) * size_t(*h) * 4);
}

::testing::AssertionResult looksLike(const std::string& golden, const std::string& path) {
    int w = 0, h = 0;
    const std::vector<uint8_t> px = pixelsOf(path, &w, &h);
    if (px.empty()) return ::testing::AssertionFailure() << "no picture " << path;
    kit::golden::Options opt;
    opt.maxDiffPixels = 64;  // a software rasteriser may round a few edges differently
    return kit::golden::matches(golden, px, w, h, opt);
}

// Records as they stand before the fifth play: its result shows the interstitial; the how-to
// has been seen.
void writeRecordsBeforeFifthPlay(const std::string& folder) {
    writeRecords(folder, 0.0, false, false);
    kit::FileUtils::getInstance()->setWritablePath(folder);
    kit::UserDefault::purge();
    PLXGameManager* manager = PLXGameManager::sharedInstance();
    manager->getScoreEt(kGameModeNormal)->playCount = 4;
    manager->saveData();
    kit::UserDefault::purge();
}

// The frame and tick of the first "ad card KIND at F+T" log line; false when none came.
bool adCardAt(const std::string& log, const std::string& kind, unsigned* frame, unsigned* tick) {
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("skyhop: ad card " + kind + " at (\\d+)\\+(\\d+)"))) return false;
    *frame = unsigned(std::stoul(m[1]));
    *tick = unsigned(std::stoul(m[2]));
    return true;
}

TEST_F(SkyhopRuns, DialogBannersAndTheInterstitialAreDrawnInEachLanguage) {
    // On a 9:16 phone (drawn at half its pixels), its ad view's slot under the game: the exit
    // question over the title (and the host's own banner in the slot); a short run whose result
    // is the fifth play: the banners, the interstitial's card (its countdown and close button),
    // then the leaderboard view with the run's best.
    const std::string script = dir + "/services.txt";
    const std::string toTheResult = "20 back\n40 answer no\n60 press cmm_btn_start_u.png\n90 press mode_1_btn_u.png\n"
                                    "150 tap\n";
    std::ofstream(script) << toTheResult << "900 end\n";
    for (const char* lang : {"en", "ja", "ko"}) {
        SCOPED_TRACE(lang);
        const std::string data = dir + "/data-" + lang;
        writeRecordsBeforeFifthPlay(data);
        const std::string base = dir + "/" + lang;
        Result r = run({"--headless", "--script", script, "--device", "9:16", "--size", "320x568", "--lang", lang, "--seed", "3",
                        "--shot", "30:" + base + "-exit.png"},
                       {{"SKYHOP_DATA_DIR", data}});
        ASSERT_EQ(r.status, 0) << r.err;
        unsigned frame = 0, tick = 0;
        ASSERT_TRUE(adCardAt(r.err, "interstitial", &frame, &tick)) << r.err;
        EXPECT_NE(r.err.find("DesktopUtils: banner shown"), std::string::npos);
        // Again from the same records, with pictures where the first run showed the ad.
        writeRecordsBeforeFifthPlay(data);
        const std::string board = dir + "/board.txt";
        std::ofstream(board) << toTheResult << frame + 30 << " leaderboard\n" << frame + 40 << " end\n";
        r = run({"--headless", "--script", board, "--device", "9:16", "--size", "320x568", "--lang", lang, "--seed", "3", "--shot",
                 std::to_string(frame - 2) + ":" + base + "-result.png", "--shot",
                 std::to_string(frame) + "+90:" + base + "-interstitial.png", "--shot",
                 std::to_string(frame + 35) + ":" + base + "-leaderboard.png"},
                {{"SKYHOP_DATA_DIR", data}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("DesktopUtils: interstitial closed"), std::string::npos);
        for (const char* picture : {"exit", "result", "interstitial", "leaderboard"}) {
            EXPECT_TRUE(looksLike(std::string("host_") + picture + "_" + lang, base + "-" + picture + ".png")) << picture;
        }
    }
}

TEST_F(SkyhopRuns, TheVideoCardClosedEarlyFailsAndOfflineTheContinueSaysSo) {
    // Watched to the end the video continues the run; its card drawn in each language.
    const std::string recording = dir + "/demo.txt";
    // (Recorded small: the same 568 points high as the pictures, a quarter of their pixels.)
    Result r = run({"--headless", "--no-draw", "--autoplay", "--seed", "15", "--size", "160x284", "--record",
                    recording, "--frames", "4000"});
    ASSERT_EQ(r.status, 0) << r.err;
    unsigned frame = 0, tick = 0;
    ASSERT_TRUE(adCardAt(r.err, "video", &frame, &tick)) << r.err;
    EXPECT_NE(r.err.find("DesktopUtils: video watched to the end"), std::string::npos);
    EXPECT_NE(r.err.find("the run goes on after a continue"), std::string::npos);
    // The three languages' pictures drawn side by side (each replay draws its frames up to the card).
    std::string together = "(";
    for (const char* lang : {"en", "ja", "ko"}) {
        const std::string shot = dir + "/video-" + std::string(lang) + ".png";
        together += "SKYHOP_DATA_DIR=" + dir + "/data-" + lang + " SDL_AUDIODRIVER=dummy " + SKYHOP_EXE +
                    " --headless --quiet --script " + recording + " --lang " + lang + " --size 320x568 --frames " +
                    std::to_string(frame + 2) + " --shot " + std::to_string(frame + 1) + "+60:" + shot + " >/dev/null & ";
    }
    ASSERT_EQ(std::system((together + "wait)").c_str()), 0);
    for (const char* lang : {"en", "ja", "ko"}) {
        EXPECT_TRUE(looksLike(std::string("host_video_") + lang, dir + "/video-" + std::string(lang) + ".png")) << lang;
    }

    // The recording up to the card, then its close button: a failed video, and its message.
    std::string head;
    {
        std::istringstream in(slurp(recording));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] != '#' && line.rfind("options", 0) != 0 && std::stoul(line) >= frame) break;
            head += line + "\n";
        }
    }
    const std::string closing = dir + "/close.txt";
    std::ofstream(closing) << head << frame + 1 << "+30 close\n" << frame + 120 << " end\n";
    fs::remove_all(dir + "/data");
    r = run({"--headless", "--no-draw", "--script", closing});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("DesktopUtils: video closed before its end"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("onResultVideoAds: false"), std::string::npos);
    EXPECT_NE(r.err.find("\"No video is available right now.\\x0aPlease try again later.\" [] [OK]"), std::string::npos)
        << r.err;
    EXPECT_EQ(countOf(r.err, "the run goes on after a continue"), 0u);

    // Offline, the continue offer ends in the network message (and no video starts).
    fs::remove_all(dir + "/data");
    r = run({"--headless", "--no-draw", "--autoplay", "--seed", "15", "--size", "40x71", "--offline", "--frames", "4000"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("\"Could not connect.\\x0aPlease check your network connection.\" [] [OK]"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(countOf(r.err, "video starts"), 0u);
}

TEST_F(SkyhopRuns, TheDemoPlayerWaitsForTheRunToGoOnAfterAGrantedVideo) {
    // The game goes on half a second after a video watched to the end; the result panel's buttons
    // still show meanwhile. The demo player taps none of them then: its continued run is played
    // and ends on its own (these seeds' first runs take the continue). A failed video (closed
    // early) leaves the panel standing, and the player carries on from it.
    for (const char* seed : {"4", "19", "28"}) {
        SCOPED_TRACE(seed);
        fs::remove_all(dir + "/data");
        const Result r = run({"--headless", "--no-draw", "--autoplay", "--runs", "1", "--seed", seed});
        ASSERT_EQ(r.status, 0) << r.err;
        const size_t granted = r.err.find("onResultVideoAds: true");
        ASSERT_NE(granted, std::string::npos) << r.err;
        const size_t goesOn = r.err.find("the run goes on after a continue", granted);
        ASSERT_NE(goesOn, std::string::npos) << r.err;
        EXPECT_EQ(r.err.substr(granted, goesOn - granted).find("the demo player taps"), std::string::npos)
            << r.err.substr(granted, goesOn - granted);
        const auto lines = matchingLines(r.out, std::regex("skyhop: mode=normal height=\\S+ frames=\\d+ result=(\\w+)"));
        ASSERT_EQ(lines.size(), 1u) << r.out;
        EXPECT_NE(lines[0][1], "quit") << r.out;
    }
    // The video closed before its end: the message, then the panel is left by its mode button.
    fs::remove_all(dir + "/data");
    const Result r = run({"--headless", "--no-draw", "--autoplay", "--runs", "1", "--seed", "19", "--no-video-stock"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the demo player saw no continue come and carries on"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the demo player taps cmm_btn_mode_u.png"), std::string::npos) << r.err;
    EXPECT_EQ(countOf(r.err, "the run goes on after a continue"), 0u);
}

TEST_F(SkyhopRuns, TheExitQuestionIsAnsweredByMouseKeysAndScript) {
    // Yes ends the program through the game's runExit; no (or the back key) leaves the title on.
    const struct {
        const char* answer;  // the script's line at frame 40
        bool yes;
    } table[] = {
        {"40 tap 221 257", true},  // the yes button, as the mouse clicks it
        {"40 tap 99 257", false},  // the no button
        {"40 enter", true},
        {"40 back", false},
        {"40 answer yes", true},
        {"40 answer no", false},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.answer);
        const std::string script = dir + "/answer.txt";
        std::ofstream(script) << "20 back\n" << c.answer << "\n90 end\n";
        const Result r = run({"--headless", "--script", script, "--size", "320x568"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(std::string("(tag 10001) answered ") + (c.yes ? "yes" : "no")), std::string::npos) << r.err;
        EXPECT_EQ(countOf(r.err, "DesktopUtils: runExit"), c.yes ? 1u : 0u);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.err, m, std::regex("skyhop: (\\d+) frames in")));
        if (c.yes) {
            EXPECT_LT(std::stoi(m[1]), 60) << "yes ends it at once";
        } else {
            EXPECT_EQ(m[1], "89") << "no: the title goes on to the end line";
        }
    }
}

TEST_F(SkyhopRuns, ARecordedSessionReplaysToTheSameFramesLinesAndPicture) {
    // The demo through two runs (a continue, the fifth-play card does not come), recorded. Seed 4
    // passes 100 m in few frames, so the continue question comes (unseeded, two short runs skip it).
    const std::string recording = dir + "/session.txt";
    Result first = run({"--headless", "--autoplay", "--runs", "2", "--seed", "4", "--size", "90x160", "--record", recording,
                        "--shots", dir + "/a", "--shots-every", "100000"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string text = slurp(recording);
    EXPECT_NE(text.find("\noptions --seed "), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find(" answer yes\n"), std::string::npos) << "the demo's answer to the continue question";
    fs::remove_all(dir + "/data");
    const Result again = run({"--headless", "--script", recording, "--shots", dir + "/b", "--shots-every", "100000"});
    ASSERT_EQ(again.status, 0) << again.err;
    ASSERT_FALSE(first.out.empty());
    EXPECT_EQ(again.out, first.out);
    const std::regex framesLine("skyhop: (\\d+) frames in");
    std::smatch a, b;
    ASSERT_TRUE(std::regex_search(first.err, a, framesLine));
    ASSERT_TRUE(std::regex_search(again.err, b, framesLine));
    EXPECT_EQ(a[1], b[1]);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    EXPECT_EQ(pixelsOf(dir + "/a/end.png", &w1, &h1), pixelsOf(dir + "/b/end.png", &w2, &h2));
}

TEST_F(SkyhopRuns, DevicesGiveTheirLayouts) {
    // The pause panel's buttons: 38 points higher (from the middle) on a tablet (3:4, under 480
    // points high) than on phones; the tall phone's safe area reaches the game.
    const std::string script = dir + "/pause.txt";
    std::ofstream(script) << "10 press cmm_btn_start_u.png\n40 press mode_1_btn_u.png\n70 press cmm_btn_start_u.png\n"
                             "150 press cmm_icon_pause_u.png\n220 press cmm_btn_resume_u.png\n240 end\n";
    std::map<std::string, double> fromMiddle;
    for (const char* device : {"9:16", "9:19.5", "3:4"}) {
        SCOPED_TRACE(device);
        fs::remove_all(dir + "/data");
        const Result s = run({"--headless", "--no-draw", "--script", script, "--device", device});
        ASSERT_EQ(s.status, 0) << s.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(s.err, m,
                                      std::regex("cmm_btn_resume_u.png at \\(([\\d.]+), ([\\d.]+)\\) of ([\\d.]+) points high")))
            << s.err;
        fromMiddle[device] = std::stod(m[2]) - std::stod(m[3]) / 2.0;
    }
    EXPECT_NEAR(fromMiddle["3:4"] - fromMiddle["9:16"], 38.0, 0.5);
    EXPECT_NEAR(fromMiddle["9:19.5"], fromMiddle["9:16"], 0.5);
}

TEST_F(SkyhopRuns, AWindowSessionUnderXvfbReplaysHeadless) {
    // A real window on a virtual display, clicked through every screen by a script (title, mode
    // select, how-to, a run, pause, resume, the result, the exit question), recorded; its
    // recording replays headless to the same summary lines and the same last picture.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string script = dir + "/clicks.txt", recording = dir + "/window.txt";
    std::ofstream(script) << kToFirstRun
                          << "150 press cmm_icon_pause_u.png\n200 press cmm_btn_resume_u.png\n260 tap\n"
                             "700 press cmm_btn_mode_u.png\n760 press cmm_btn_top_u.png\n820 back\n850 enter\n900 end\n";
    const std::string window = "xvfb-run -a -s '-screen 0 800x700x24' env SKYHOP_DATA_DIR=" + dir + "/wdata " +
                               "SDL_AUDIODRIVER=dummy " + SKYHOP_EXE + " --script " + script +
                               " --size 320x568 --seed 5 --record " + recording + " --shots " + dir +
                               "/w --shots-every 100000 >" + dir + "/w.out 2>" + dir + "/w.err";
    ASSERT_EQ(std::system(window.c_str()), 0) << slurp(dir + "/w.err");
    EXPECT_NE(slurp(recording).find("recorded in a window"), std::string::npos) << slurp(dir + "/w.err");
    const Result replay = run({"--headless", "--script", recording, "--shots", dir + "/h", "--shots-every", "100000"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    const std::string windowOut = slurp(dir + "/w.out");
    ASSERT_FALSE(windowOut.empty());
    EXPECT_EQ(replay.out, windowOut);
    EXPECT_NE(replay.err.find("(tag 10001) answered yes"), std::string::npos);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const std::vector<uint8_t> a = pixelsOf(dir + "/w/end.png", &w1, &h1), b = pixelsOf(dir + "/h/end.png", &w2, &h2);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += std::abs(int(a[i]) - int(b[i])) > 3;
    EXPECT_LT(differing, 64u);
}

}  // namespace
