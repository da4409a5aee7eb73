// The real skyhop program, headless, as a hostile user and a broken host treat it.

#include "skyhop_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

using hardening::Finished;
using hardening::SkyhopProcess;

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = folder.path();
        dir.pop_back();
    }
    void TearDown() override {
        if (HasFailure()) folder.keep();
    }
    std::map<std::string, std::string> env(const std::string& data = "data") const {
        return {{"SKYHOP_DATA_DIR", dir + "/" + data}, {"SDL_AUDIODRIVER", "dummy"}, {"SKYHOP_ASSETS", SKYHOP_TEST_ASSETS}};
    }
    test_support::TempDir folder;
    std::string dir;
};

// A polite stop at any moment, start-up included, ends the program as a quit does: a normal exit,
// and the summary line of a run that had begun.
TEST_F(ProgramTest, AStopSignalAtAnyMomentEndsTheProgramAsAQuit) {
    const int kStops = 12;
    for (int i = 0; i < kStops; ++i) {
        SCOPED_TRACE("stop " + std::to_string(i));
        SkyhopProcess p({"--headless", "--no-draw", "--seed", "7", "--frames", "2000000"}, env("data" + std::to_string(i)), dir,
                        "stop" + std::to_string(i));
        ASSERT_TRUE(p.started());
        // The handler comes first (a signal before main, with the loader at work, cannot be
        // caught by any program). When it came is not asserted against "view ready": an undrawn
        // start-up is ready within milliseconds, and a poller on a loaded machine sees the
        // handler late; the stops of the first rounds land in start-up all the same...
        ASSERT_TRUE(p.waitForHandler(SIGTERM));
        // ...and the stops are spread over start-up (the first 0.75 s or so) and the first
        // seconds of play.
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 150));
        p.signal(SIGTERM);
        const Finished f = p.wait();
        EXPECT_TRUE(f.exited) << "ended by signal " << f.status << "\n" << f.err;
        EXPECT_EQ(f.status, 0) << f.err;
        for (const std::string& line : hardening::linesStartingWith(f.out, "skyhop: mode="))
            EXPECT_NE(line.find("result="), std::string::npos) << line;
    }
}

// A broken file the game needs: the program refuses to start with one message that names the file
// and the fault, and no raw byte of the file reaches its output.
TEST_F(ProgramTest, ABrokenEssentialAssetIsRefusedAtStartWithOneMessage) {
    namespace fs = std::filesystem;
    const std::string assets = dir + "/assets";
    fs::copy(SKYHOP_TEST_ASSETS, assets, fs::copy_options::recursive);
    struct Case {
        const char* file;
        const char* fault;  // a part of the message
        std::function<std::string(const std::string&)> breakIt;
    } cases[] = {
        {"physics_wall.plist", "", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
        {"hd/game_parts_2.png", "cannot be decoded whole", [](const std::string& g) { return g.substr(0, g.size() * 2 / 3); }},
        {"hd/std_parts_1.png", "cannot be decoded whole",
         [](const std::string& g) {
             std::string b = g;
             for (size_t i = b.size() / 2; i < b.size() / 2 + 64; ++i) b[i] = static_cast<char>(i * 31);
             return b;
         }},
        {"hd/game_player.json", "", [](const std::string& g) { return g.substr(0, 300) + "\x01\x02\xff\xfe\x1b[2J" + g.substr(320); }},
        {"localized_en", "lacks", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
        {"hd/fnt_version.fnt", "cut", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
        {"hd/fnt_version.png", "cannot be decoded whole", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
        // Missing outright: named, not "no game assets".
        {"physics_wall.plist", "not found", nullptr},
        {"localized_en", "not found", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = assets + "/" + c.file;
        const std::string good = test_support::readFile(path);
        if (c.breakIt) {
            test_support::writeFile(path, c.breakIt(good));
        } else {
            fs::remove(path);
        }
        auto e = env();
        e["SKYHOP_ASSETS"] = assets;
        const Finished f = hardening::runSkyhop({"--headless", "--no-draw", "--frames", "30"}, e, dir, "asset");
        test_support::writeFile(path, good);
        EXPECT_TRUE(f.exited);
        EXPECT_EQ(f.status, 1) << f.err;
        const auto lines = hardening::linesStartingWith(f.err, "skyhop: the game asset ");
        ASSERT_EQ(lines.size(), 1u) << f.err;
        EXPECT_EQ(lines[0].rfind("skyhop: the game asset " + path + " is broken: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.fault), std::string::npos) << lines[0];
        EXPECT_TRUE(hardening::linesStartingWith(f.err, "ShapeCache:").empty()) << "a second message:\n" << f.err;
        EXPECT_EQ(f.err.find("no game assets under"), std::string::npos) << f.err;
        EXPECT_EQ(f.out, "") << "no run was played";
        for (char ch : f.err) {
            const unsigned char u = static_cast<unsigned char>(ch);
            ASSERT_TRUE(u == '\n' || u == '\t' || (u >= 0x20 && u != 0x7f)) << "a raw byte " << int(u) << " in:\n" << f.err;
        }
    }
    // The sound copy starts.
    auto e = env();
    e["SKYHOP_ASSETS"] = assets;
    const Finished f = hardening::runSkyhop({"--headless", "--no-draw", "--frames", "30"}, e, dir, "asset");
    EXPECT_EQ(f.status, 0) << f.err;
}

// The host's files in the writable folder as a hostile user leaves them: a FIFO for the analytics
// log (the start-up waited on it for ever), links to a file of the player's elsewhere for the
// others. The program plays its run, and the file the links point to stays as it was.
TEST_F(ProgramTest, AFifoOrALinkInTheDataFolderNeitherHangsNorIsWrittenThrough) {
    namespace fs = std::filesystem;
    const std::string data = dir + "/data";
    fs::create_directories(data);
    const std::string target = dir + "/mine.txt";
    test_support::writeFile(target, "the player's own file\n");
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "analytics.log a FIFO" : "analytics.log a link");
        for (const char* name : {"analytics.log", "leaderboard.txt", "share.txt"}) {
            std::error_code ec;
            fs::remove(data + "/" + name, ec);
            if (fifo && std::string(name) == "analytics.log") {
                ASSERT_EQ(::mkfifo((data + "/" + name).c_str(), 0644), 0);
            } else {
                ASSERT_EQ(::symlink(target.c_str(), (data + "/" + name).c_str()), 0);
            }
        }
        SkyhopProcess p({"--headless", "--no-draw", "--autoplay", "--runs", "1", "--seed", "1"}, env(), dir, "files");
        hardening::Finished f;
        ASSERT_TRUE(p.waitFor(300.0, &f)) << "still running after 300 s\n" << f.err;
        EXPECT_TRUE(f.exited && f.status == 0) << f.err;
        EXPECT_EQ(hardening::linesStartingWith(f.out, "skyhop: mode=").size(), 1u) << f.out;
        EXPECT_NE(f.err.find("FileUtils: cannot append to " + data + "/analytics.log: "), std::string::npos) << f.err;
        EXPECT_EQ(test_support::readFile(target), "the player's own file\n");
    }
}

// The GL context thrown away and made again in a headless run, several times and once right
// after a drop: every picture, and the summary line, as in the same run without the drops.
TEST_F(ProgramTest, ARunWithContextLossesLooksTheSameAsWithout) {
    const std::vector<unsigned> shots = {60, 121, 200, 301, 420};
    auto play = [&](const std::string& tag, const std::vector<std::string>& drops) {
        std::vector<std::string> args = {"--headless", "--seed", "11", "--frames", "420"};
        for (unsigned at : shots) args.insert(args.end(), {"--shot", std::to_string(at) + ":" + dir + "/" + tag + "-" + std::to_string(at) + ".png"});
        args.insert(args.end(), drops.begin(), drops.end());
        return hardening::runSkyhop(args, env(tag), dir, tag);
    };
    const Finished plain = play("plain", {});
    const Finished lost = play("lost", {"--drop-context", "120", "--drop-context", "121", "--drop-context", "300"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(lost.status, 0) << lost.err;
    EXPECT_EQ(hardening::linesStartingWith(lost.err, "skyhop: GL context thrown away and made again").size(), 3u);
    EXPECT_EQ(lost.out, plain.out);
    EXPECT_FALSE(hardening::linesStartingWith(plain.out, "skyhop: mode=").empty()) << "a run was played";
    for (unsigned at : shots) {
        SCOPED_TRACE(at);
        const std::string a = test_support::readFile(dir + "/plain-" + std::to_string(at) + ".png");
        const std::string b = test_support::readFile(dir + "/lost-" + std::to_string(at) + ".png");
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << "the pictures differ";
    }
}

}  // namespace
