// The real program killed with SIGKILL at random moments while it plays and saves: through result
// panels (records saved at each run's end), sound toggles (a save per tap) and unlocks (a fresh
// install opening the modes). After every kill the saved text loads as a whole save, never as
// defaults, and never goes back: the latest finished save or the one being written.
// SKYHOP_KILLS sets the number of kills (default 200).

#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "base/log.h"
#include "game_fixture.h"
#include "platform/user_default.h"
#include "skyhop_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

namespace {

struct Loaded {
    bool whole = false;  // the text and its marker loaded
    int plays = 0;       // runs recorded in every mode
    bool over100 = false;
};

// The records in folder, as the game reads them at start.
Loaded loadRecords(const std::string& folder) {
    Loaded out;
    kit::ScopedLogCapture log;
    test_support::useWritableFolder(folder);
    auto manager = std::make_unique<PLXGameManager>();
    manager->loadData();
    out.whole = !log.contains("loadDataWithJsonString()") && !log.contains("UserDefault: cannot read");
    for (GameMode m : {kGameModeNormal, kGameModeHard, kGameModeTime100m}) out.plays += manager->getScoreEt(m)->playCount;
    out.over100 = manager->commonEt->isOver100m;
    kit::UserDefault::purge();
    return out;
}

int killsWanted() {
    const char* v = std::getenv("SKYHOP_KILLS");
    const int n = v && *v ? std::atoi(v) : 0;
    return n > 0 ? n : 200;
}

TEST(Kills, TheSavedTextSurvivesEveryKill) {
    kit::setLogToStderr(false);
    test_support::TempDir folder;
    const std::string dir = folder.path().substr(0, folder.path().size() - 1);
    // Sound toggles on the title, then into a run.
    std::string toggles;
    for (int f = 10; f < 400; f += 6) toggles += std::to_string(f) + " press cmm_icon_sound_u.png\n";
    test_support::writeFile(dir + "/toggles.txt", toggles);
    const std::string fixture = std::string(SKYHOP_TEST_SOURCE_DIR) + "/data/unlocked/user_default.plist";

    // Lanes: each a player whose machine dies again and again, kills played in parallel.
    struct Lane {
        std::string data;
        std::vector<std::string> args;
        bool saved = false;  // a save has finished in this folder
        int plays = 0;
    };
    std::vector<Lane> lanes;
    for (int i = 0; i < 4; ++i) {
        Lane lane;
        lane.data = dir + "/lane" + std::to_string(i);
        std::filesystem::create_directories(lane.data);
        if (i % 2 == 0) {  // records that opened every mode
            test_support::writeFile(lane.data + "/user_default.plist", test_support::readFile(fixture));
            lane.saved = true;
        }
        lane.args = i == 1 ? std::vector<std::string>{"--headless", "--no-draw", "--script", dir + "/toggles.txt", "--frames", "20000"}
                           : std::vector<std::string>{"--headless", "--no-draw", "--runs", "6", "--mode", i == 2 ? "hard" : "normal",
                                                      "--frames", "200000"};
        lanes.push_back(lane);
    }

    // The kills fall within about one start-up and run to its result panel, measured here on this
    // build and machine: a sanitizer build on a loaded machine plays many times slower, and a
    // window fixed for a fast build would end every process before its first save.
    int windowMs = 700;
    {
        const std::string calibration = dir + "/calibration";
        std::filesystem::create_directories(calibration);
        test_support::writeFile(calibration + "/user_default.plist", test_support::readFile(fixture));
        const auto start = std::chrono::steady_clock::now();
        const hardening::Finished f = hardening::runSkyhop(
            {"--headless", "--no-draw", "--runs", "1", "--seed", "1", "--frames", "200000"},
            {{"SKYHOP_DATA_DIR", calibration}, {"SKYHOP_ASSETS", SKYHOP_TEST_ASSETS}}, dir, "calibration");
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(f.exited && f.status == 0) << f.err;
        windowMs = std::max(windowMs, static_cast<int>(took.count() * 3 / 2));
    }

    std::mt19937 random(20261231u);
    const int kills = killsWanted();
    int killed = 0, saves = 0;
    for (int round = 0; killed < kills; ++round) {
        std::vector<std::unique_ptr<hardening::SkyhopProcess>> running;
        std::vector<int> after;
        for (size_t i = 0; i < lanes.size(); ++i) {
            std::vector<std::string> args = lanes[i].args;
            args.insert(args.end(), {"--seed", std::to_string(round * 7 + i)});
            running.push_back(std::make_unique<hardening::SkyhopProcess>(
                args, std::map<std::string, std::string>{{"SKYHOP_DATA_DIR", lanes[i].data}, {"SKYHOP_ASSETS", SKYHOP_TEST_ASSETS}},
                dir, "lane" + std::to_string(i)));
            after.push_back(std::uniform_int_distribution<int>(5, windowMs)(random));
        }
        for (size_t i = 0; i < lanes.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", lane " + std::to_string(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? after[i] : std::max(0, after[i] - after[i - 1])));
            running[i]->signal(SIGKILL);
        }
        for (size_t i = 0; i < lanes.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", lane " + std::to_string(i));
            Lane& lane = lanes[i];
            const hardening::Finished f = running[i]->wait();
            if (!f.exited) ++killed;
            size_t logged = 0;
            for (size_t at = 0; (at = f.err.find("データが保存されました。", at)) != std::string::npos; ++at) ++logged;
            saves += static_cast<int>(logged);
            if (logged > 0) lane.saved = true;
            EXPECT_TRUE(test_support::filesStartingWith(lane.data + "/", "user_default.plist.unreadable-").empty())
                << "a kill left a file the game could not read";
            if (!lane.saved) continue;  // a fresh install killed before its first save
            const Loaded now = loadRecords(lane.data);
            ASSERT_TRUE(now.whole) << "the saved text did not load after the kill at " << after[i] << " ms\n" << f.err;
            EXPECT_GE(now.plays, lane.plays) << "the records went back";
            lane.plays = now.plays;
        }
    }
    EXPECT_GE(killed, kills);
    EXPECT_GT(saves, kills) << "the kills fell where nothing was saved (within " << windowMs << " ms of the start)";
    int plays = 0;
    for (const Lane& lane : lanes) plays += lane.plays;
    EXPECT_GT(plays, 0) << "no run reached its result panel";
    // A fresh install's lane unlocked the modes on the way (a run over 100 m).
    EXPECT_TRUE(loadRecords(lanes[3].data).over100);
    kit::setLogToStderr(true);
}

}  // namespace
