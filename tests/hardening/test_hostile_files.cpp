// Every reader of outside files against the same table of bad files: nothing blocks, nothing is
// read without bound, the log names the file and what is wrong with it, and a bad file of the
// player's is kept aside and never written over.

#include "Data/BaseData.h"
#include "TestOsUtils.h"
#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/log.h"
#include "base/value.h"
#include "game_fixture.h"
#include "hostile_files.h"
#include "log_lines.h"
#include "platform/file_utils.h"
#include "platform/image.h"
#include "render/texture2d.h"
#include "platform/user_default.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <functional>
#include <string>
#include <vector>

using test_support::HostileFile;
using test_support::hostileFiles;
using test_support::linesContaining;

namespace {

const char* const kGoodPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "  <key>x_kept</key><string>a value long enough to be cut in half</string>\n"
    "  <key>x_other</key><string>another value of the player's</string>\n</dict>\n</plist>\n";

// A reader that blocks on a FIFO would hang the suite: end it with a clear failure instead. The
// wait is per case (again()), so a slow build (sanitizers on a loaded machine) never trips it for
// the sum of many good cases.
class NoHang {
public:
    NoHang() { again(); }
    ~NoHang() { ::alarm(0); }
    void again() { ::alarm(kSeconds); }

private:
    static constexpr unsigned kSeconds = 120;
};

std::vector<std::string> asideFiles(const std::string& dir, const std::string& name) {
    return test_support::filesStartingWith(dir, name + ".unreadable-");
}

// Whether path holds the same kind of thing (FIFO, directory, link, file) as mode.
bool sameKind(const std::string& path, mode_t mode) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == (mode & S_IFMT);
}

// --- the file layer --------------------------------------------------------------------------

class FileLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::setLogToStderr(false);
        fu->resetToDefaults();
        fu->setResourceRoot(dir.path());
        test_support::chownToNobody(dir.path());
    }
    void TearDown() override {
        fu->resetToDefaults();
        kit::setLogToStderr(true);
    }
    kit::FileUtils* fu = kit::FileUtils::getInstance();
    test_support::TempDir dir;
    NoHang noHang;
};

TEST_F(FileLayerTest, EveryBadFileIsRefusedWithItsReasonAndNothingBlocks) {
    const size_t limit = 4096;
    for (const HostileFile& f : hostileFiles()) {
        noHang.again();
        if (!*f.reason) continue;  // the bytes are for the reader's parser to judge
        SCOPED_TRACE(f.kind);
        const std::string path = dir.path() + "asset.plist";
        ASSERT_TRUE(test_support::makeHostileFile(f, path, kGoodPlist, limit));
        const std::string failure = test_support::runAs(f.unprivileged, [&]() -> std::string {
            std::string out = "left over", reason;
            if (kit::FileUtils::readRegularFile(path, limit, &out, &reason)) return "read";
            if (!out.empty()) return "bytes kept after a refusal";
            if (reason.find(f.reason) == std::string::npos) return "reason \"" + reason + "\"";
            // By name through the search paths, as the game's readers ask: one log line.
            kit::ScopedLogCapture log;
            if (!fu->getStringFromFile("asset.plist", limit).empty()) return "read by name";
            const auto lines = linesContaining(log, "FileUtils: refused " + path + ": ");
            if (lines.size() != 1 || lines[0].find(f.reason) == std::string::npos)
                return "log: " + (log.lines().empty() ? std::string("nothing") : log.lines()[0]);
            return "";
        });
        EXPECT_EQ(failure, "");
    }
    // Missing is not a refusal: callers say what was missing.
    kit::ScopedLogCapture log;
    EXPECT_EQ(fu->getStringFromFile("nothing-here.plist"), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileLayerTest, AFileAtTheLimitIsReadWhole) {
    const std::string bytes(4096, 'x');
    const std::string path = dir.write("edge.txt", bytes);
    std::string out, reason;
    ASSERT_TRUE(kit::FileUtils::readRegularFile(path, bytes.size(), &out, &reason)) << reason;
    EXPECT_EQ(out, bytes);
    EXPECT_FALSE(kit::FileUtils::readRegularFile(path, bytes.size() - 1, &out, &reason));
    EXPECT_NE(reason.find("4096 bytes, more than the 4095 allowed"), std::string::npos) << reason;
}

// A BaseData of no particular kind (the class itself has no factory).
class PlainData : public BaseData {
public:
    static PlainData* create() {
        auto* d = new PlainData();
        d->autorelease();
        return d;
    }
};

// --- the player's stores: settings and the key/value dictionary -----------------------------------

struct Store {
    const char* name;    // the file in the writable folder
    const char* owner;   // the log's name for the store
    std::function<std::string()> read;             // the value of x_kept, "default" when none
    std::function<bool(const std::string&)> save;  // sets x_kept and writes
    std::function<void()> forget;                  // the next read reads the file again
};

std::vector<Store> stores() {
    return {
        {"user_default.plist", "UserDefault",
         [] { return kit::UserDefault::getInstance()->getStringForKey("x_kept", "default"); },
         [](const std::string& v) {
             kit::UserDefault::getInstance()->setStringForKey("x_kept", v);
             return kit::UserDefault::getInstance()->flush();
         },
         [] { kit::UserDefault::purge(); }},
        {"data_1.plist", "BaseData",
         [] { return BaseData::toStr(BaseData::getDataDictionary()->objectForKey("x_kept"), "default"); },
         [](const std::string& v) {
             kit::ScopedLogCapture log;
             BaseData::getDataDictionary()->setObject(BaseData::toVal(v.c_str()), "x_kept");
             PlainData::create()->saveData(true);
             return log.contains("★");
         },
         [] { BaseData::purgeDataDictionary(); }},
    };
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::setLogToStderr(false);
        test_support::chownToNobody(dir.path());
        test_support::useWritableFolder(dir.path());
        TestOsUtils::instance()->reset();
    }
    void TearDown() override {
        kit::UserDefault::purge();
        BaseData::purgeDataDictionary();
        kit::setLogToStderr(true);
    }
    kit::AutoreleasePool pool;
    test_support::TempDir dir;
    NoHang noHang;
};

// The player's file is bad in each way: the store starts from defaults, says which file and why,
// keeps the file aside as it was, and the next save writes a good file in its place.
TEST_F(StoreTest, EveryBadStoreFileIsKeptAsideWithItsReasonAndDefaultsAreUsed) {
    for (const Store& store : stores()) {
        for (const HostileFile& f : hostileFiles()) {
            noHang.again();
            SCOPED_TRACE(std::string(store.name) + ": " + f.kind);
            for (const std::string& old : asideFiles(dir.path(), store.name)) {
                const std::string p = dir.path() + old;
                ::chmod(p.c_str(), 0644);
                std::error_code ec;
                std::filesystem::remove_all(p, ec);
            }
            const std::string path = dir.path() + store.name;
            ASSERT_TRUE(test_support::makeHostileFile(f, path, kGoodPlist, kit::FileUtils::kMaxStoreBytes));
            struct stat before;
            ASSERT_EQ(::lstat(path.c_str(), &before), 0);
            const std::string failure = test_support::runAs(f.unprivileged, [&]() -> std::string {
                store.forget();
                kit::ScopedLogCapture log;
                if (store.read() != "default") return "not the default: " + store.read();
                const auto lines = linesContaining(log, std::string(store.owner) + ": cannot read " + path + " (");
                if (lines.size() != 1) return "log: " + (log.lines().empty() ? std::string("nothing") : log.lines()[0]);
                if (*f.reason && lines[0].find(f.reason) == std::string::npos) return "reason: " + lines[0];
                if (!*f.reason && lines[0].find("cannot be opened") != std::string::npos) return "reason: " + lines[0];
                const auto aside = asideFiles(dir.path(), store.name);
                if (aside.size() != 1) return "not kept aside: " + lines[0];
                if (!sameKind(dir.path() + aside[0], before.st_mode)) return "the kept file changed kind";
                if (!store.save("saved")) return "the next save failed";
                store.forget();
                if (store.read() != "saved") return "the next save does not read back";
                return "";
            });
            EXPECT_EQ(failure, "");
            store.forget();
        }
    }
}

}  // namespace

namespace {

// A file's bytes quoted in a message never reach the log raw: control bytes and bytes that are no
// UTF-8 are escaped; the game's own Japanese and Korean lines pass as they are.
TEST(LogLines, RawBytesAreEscapedAndTextPasses) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain ascii", "plain ascii"},
        {"データを保存しました。 한국어", "データを保存しました。 한국어"},
        {std::string("bell\x07 esc\x1b[2J nul-free\x7f"), "bell\\x07 esc\\x1b[2J nul-free\\x7f"},
        {"line\nbreak\rreturn", "line\\x0abreak\\x0dreturn"},
        {"\x89PNG\xff\xfe", "\\x89PNG\\xff\\xfe"},
        {"cut \xe3\x83", "cut \\xe3\\x83"},          // a character cut in half
        {"over \xc0\xaf long", "over \\xc0\\xaf long"},  // an overlong form
        {"tab\tstays", "tab\tstays"},
    };
    kit::setLogToStderr(false);
    for (const Case& c : cases) {
        kit::ScopedLogCapture log;
        kit::log("%s", c.in.c_str());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], c.out);
    }
    kit::setLogToStderr(true);
}

}  // namespace

// --- the game's essential assets ---------------------------------------------------------------

#include "GameAssets.h"
#include "Utils/LocalizedString.h"
#include "core/application.h"
#include "physics/shape_cache.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped assets the cases break one file at a time.
class EssentialAssetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        copy_ = new test_support::TempDir();
        fs::copy(SKYHOP_TEST_ASSETS, copy_->path(), fs::copy_options::recursive);
        test_support::chownToNobody(copy_->path());
        test_support::chownToNobody(copy_->path() + "hd");
    }
    static void TearDownTestSuite() {
        delete copy_;
        copy_ = nullptr;
    }
    void SetUp() override {
        kit::setLogToStderr(false);
        kit::Application::setLanguageOverride("en");
        kit::FileUtils::getInstance()->resetToDefaults();
        kit::FileUtils::getInstance()->setResourceRoot(copy_->path());
        GameAssets::useAssetFolders();
        kit::ShapeCache::getInstance()->reset();
        LocalizedString("FILE_CMM_PARTS_1_PLIST", nullptr);  // the text table, read from good files
    }
    void TearDown() override {
        kit::ShapeCache::getInstance()->reset();
        kit::FileUtils::getInstance()->resetToDefaults();
        kit::setLogToStderr(true);
    }
    static test_support::TempDir* copy_;
    NoHang noHang;
};

test_support::TempDir* EssentialAssetTest::copy_ = nullptr;

TEST_F(EssentialAssetTest, TheShippedAssetsAreSound) {
    std::string file, fault;
    EXPECT_FALSE(GameAssets::findBrokenEssentialAsset(&file, &fault)) << file << ": " << fault;
}

// Each essential file broken in each way: the check names that file and says what is wrong.
TEST_F(EssentialAssetTest, EveryBrokenEssentialFileIsNamedWithItsFault) {
    struct Asset {
        const char* file;   // under the copy
        size_t limit;       // its kind's size limit
    };
    const Asset assets[] = {
        {"localized_en", kit::FileUtils::kMaxTextBytes},
        {"hd/cmm_parts_1_en.plist", kit::FileUtils::kMaxTextBytes},
        {"hd/game_parts_2.png", kit::FileUtils::kMaxImageBytes},
        {"physics_wall.plist", kit::FileUtils::kMaxTextBytes},
        {"hd/game_player.json", kit::FileUtils::kMaxTextBytes},
        {"hd/game_enemy.atlas", kit::FileUtils::kMaxTextBytes},
        {"hd/game_title.png", kit::FileUtils::kMaxImageBytes},
        {"hd/game_title_clear.json", kit::FileUtils::kMaxTextBytes},
        {"hd/fnt_version.fnt", kit::FileUtils::kMaxTextBytes},
    };
    for (const Asset& asset : assets) {
        const std::string path = copy_->path() + asset.file;
        const std::string good = test_support::readFile(path);
        ASSERT_FALSE(good.empty()) << path;
        for (const HostileFile& f : hostileFiles()) {
            noHang.again();
            SCOPED_TRACE(std::string(asset.file) + ": " + f.kind);
            ASSERT_TRUE(test_support::makeHostileFile(f, path, good, asset.limit));
            kit::ShapeCache::getInstance()->reset();
            const std::string failure = test_support::runAs(f.unprivileged, [&]() -> std::string {
                std::string file, fault;
                if (!GameAssets::findBrokenEssentialAsset(&file, &fault)) return "accepted";
                if (file != path) return "named " + file + ": " + fault;
                if (fault.empty()) return "no fault";
                if (*f.reason && fault.find(f.reason) == std::string::npos) return "fault: " + fault;
                return "";
            });
            EXPECT_EQ(failure, "");
            std::error_code ec;
            fs::remove_all(path, ec);
            test_support::writeFile(path, good);
        }
    }
}

// A valid picture larger than any sheet of the game needs (a few KB that would decode to
// gigabytes) is refused at start from its header, by name and size.
TEST_F(EssentialAssetTest, APictureTooLargeIsRefusedFromItsHeader) {
    const std::string path = copy_->path() + "hd/game_parts_2.png";
    const std::string good = test_support::readFile(path);
    const int w = kit::Texture2D::kMaxPictureSide + 1, h = 2;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    ASSERT_TRUE(kit::Image::savePNG(path, rgba.data(), w, h));
    std::string file, fault;
    EXPECT_TRUE(GameAssets::findBrokenEssentialAsset(&file, &fault));
    EXPECT_EQ(file, path);
    EXPECT_EQ(fault, "4097x2 pixels, more than the 4096 a side a picture may have");
    test_support::writeFile(path, good);
}

}  // namespace

// --- language files ----------------------------------------------------------------------------

namespace {

TEST(LanguageFile, FaultsNameTheFileTheLineAndTheMissingKeys) {
    const std::string good =
        "// texts\n\"A_KEY\" = \"one\";\n\"B_KEY\" = \"two\";\n\n\"C_KEY\" = \"三\";\n\"D_KEY\" = \"four\\nlines\";\n";
    const std::set<std::string> required = {"A_KEY", "B_KEY", "C_KEY", "D_KEY"};
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> faults;
    } cases[] = {
        {"sound", good, {}},
        {"cut inside a line", good.substr(0, good.find("三") + 3),
         {"localized_ja line 5: cut (the file ends inside a definition)", "localized_ja lacks 1 key: D_KEY"}},
        {"cut between lines", good.substr(0, good.find("\n\"C_KEY\"") + 1), {"localized_ja lacks 2 keys: C_KEY, D_KEY"}},
        {"damaged", "\"A_KEY\" = \"one\";\n\"B_\x01\xfe\" = \"two\";\n\"C_KEY\" = \"3\";\n\"D_KEY\" = \"4\";\n",
         {"localized_ja line 2: damaged (control bytes or bytes that are no UTF-8)", "localized_ja lacks 1 key: B_KEY"}},
        {"a line that is no definition", "\"A_KEY\" = \"one\";\nB_KEY two\n\"C_KEY\" = \"3\";\n\"D_KEY\" = \"4\";\n",
         {"localized_ja line 2: not a whole \"KEY\" = \"TEXT\"; definition", "localized_ja lacks 1 key: B_KEY"}},
        {"empty", "", {"localized_ja lacks 4 keys: A_KEY, B_KEY, C_KEY, D_KEY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LocalizedStringCheck(c.text, "localized_ja", required), c.faults);
    }
}

TEST(LanguageFile, TheShippedFilesDefineEveryKeyOfTheReference) {
    kit::FileUtils::getInstance()->resetToDefaults();
    kit::FileUtils::getInstance()->setResourceRoot(SKYHOP_TEST_ASSETS);
    const std::set<std::string> reference = LocalizedStringReferenceKeys();
    EXPECT_GT(reference.size(), 20u);
    for (const char* name : {"localized_en", "localized_ja", "localized_ko"}) {
        const std::string text = test_support::readFile(std::string(SKYHOP_TEST_ASSETS) + "/" + name);
        EXPECT_EQ(LocalizedStringCheck(text, name, reference), std::vector<std::string>()) << name;
    }
    kit::FileUtils::getInstance()->resetToDefaults();
}

}  // namespace

// --- sound files -------------------------------------------------------------------------------

#include "audio/audio_engine.h"
#include "audio/recording_audio_backend.h"

namespace {

// What stands in a sound's place is refused with its own reason, before any player reads it (a
// FIFO is not "not found", a huge file is not read whole); a missing one is still the player's
// "not found", and a good one plays.
TEST(SoundFiles, EveryBadSoundFileIsRefusedWithItsReasonBeforeThePlayer) {
    kit::setLogToStderr(false);
    test_support::TempDir dir;
    test_support::chownToNobody(dir.path());
    kit::FileUtils* fu = kit::FileUtils::getInstance();
    fu->resetToDefaults();
    fu->setResourceRoot(dir.path());
    const std::string good = test_support::readFile(std::string(SKYHOP_TEST_ASSETS) + "/game_jump.mp3");
    ASSERT_FALSE(good.empty());
    int n = 0;
    for (const HostileFile& f : hostileFiles()) {
        if (!*f.reason) continue;  // the bytes are the decoder's to judge
        for (const bool music : {false, true}) {
            SCOPED_TRACE(std::string(f.kind) + (music ? " as music" : " as an effect"));
            const std::string name = "sound" + std::to_string(n++) + ".mp3";
            const std::string path = dir.path() + name;
            ASSERT_TRUE(test_support::makeHostileFile(
                f, path, good, music ? kit::AudioEngine::kMaxMusicBytes : kit::AudioEngine::kMaxEffectBytes));
            const std::string failure = test_support::runAs(f.unprivileged, [&]() -> std::string {
                kit::AudioEngine::end();
                auto backend = std::make_unique<kit::RecordingAudioBackend>();
                kit::RecordingAudioBackend* calls = backend.get();
                kit::AudioEngine::getInstance()->useBackend(std::move(backend));
                kit::ScopedLogCapture log;
                if (music) {
                    kit::AudioEngine::getInstance()->playBackgroundMusic(name);
                } else if (kit::AudioEngine::getInstance()->playEffect(name) != 0) {
                    return "played";
                }
                if (!calls->calls().empty()) return "handed to the player: " + calls->calls()[0].toString();
                const auto lines = linesContaining(log, "AudioEngine: refused sound file " + path + ": ");
                if (lines.size() != 1 || lines[0].find(f.reason) == std::string::npos)
                    return "log: " + (log.lines().empty() ? std::string("nothing") : log.lines()[0]);
                return "";
            });
            EXPECT_EQ(failure, "");
        }
    }
    // A sound file at the limit is handed over; one byte more is not.
    test_support::writeFile(dir.path() + "edge.mp3", good);
    ASSERT_EQ(::truncate((dir.path() + "edge.mp3").c_str(), static_cast<off_t>(kit::AudioEngine::kMaxEffectBytes)), 0);
    kit::AudioEngine::end();
    auto backend = std::make_unique<kit::RecordingAudioBackend>();
    kit::RecordingAudioBackend* calls = backend.get();
    kit::AudioEngine::getInstance()->useBackend(std::move(backend));
    kit::AudioEngine::getInstance()->playEffect("edge.mp3");
    EXPECT_EQ(calls->calls().size(), 1u);
    kit::AudioEngine::end();
    fu->resetToDefaults();
    kit::setLogToStderr(true);
}

}  // namespace
