/*
 * Tests UserDefault, a key-value store that lives in memory and reaches its plist file only
 * through flush(). The fixture points the writable folder of FileUtils at a TempDir, and purge()
 * drops the singleton, so that the next getInstance() reads the file again as a new start of the
 * program would. That cycle of set, flush, purge and get carries the tests for persistence,
 * unreadable stores and locked folders. The last test kills forked writers at random moments and
 * checks that the file on disk holds one complete generation.
 */
#include "platform/user_default.h"

#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/log.h"
#include "base/value.h"
#include "platform/file_utils.h"
#include "platform/plist.h"
#include "temp_dir.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cfloat>
#include <climits>
#include <random>

using namespace kit;
using test_support::TempDir;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogToStderr(false);
        // The folder is set before the purge, so the instance created next loads from this test's
        // folder and not from one used earlier.
        FileUtils::getInstance()->setWritablePath(dir.path());
        UserDefault::purge();
    }
    void TearDown() override {
        UserDefault::purge();
        FileUtils::getInstance()->resetToDefaults();
        setLogToStderr(true);
    }
    std::vector<std::string> files() {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.path().c_str())) {
            // Names with a leading dot are skipped, which takes out the . and .. entries as well.
            // readdir promises no order, so the list is sorted for comparison.
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> asideFiles() {
        std::vector<std::string> out;
        for (const auto& n : files())
            if (n.find(".unreadable-") != std::string::npos) out.push_back(n);
        return out;
    }

    TempDir dir;
};

TEST_F(UserDefaultTest, ValuesSurviveFlushAndRestart) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setStringForKey("app_data", "{\"\":{\"isSound\":true}}");
    ud->setStringForKey("hash_app_data", "0123456789abcdef");
    ud->setStringForKey("spaces", "  a  b  ");
    ud->setStringForKey("markup", "<dict>&amp;</dict>");
    ud->setBoolForKey("on", true);
    ud->setBoolForKey("off", false);
    ud->setIntegerForKey("max", INT_MAX);
    ud->setIntegerForKey("min", INT_MIN);
    ud->setFloatForKey("float", 0.1f);
    ud->setFloatForKey("tinyFloat", FLT_MIN);
    ud->setDoubleForKey("double", 0.1);
    ud->setDoubleForKey("third", 1.0 / 3.0);
    ASSERT_TRUE(ud->flush());

    // Without this the getters would answer from memory and prove nothing about the file.
    UserDefault::purge();
    ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getStringForKey("app_data"), "{\"\":{\"isSound\":true}}");
    EXPECT_EQ(ud->getStringForKey("hash_app_data"), "0123456789abcdef");
    EXPECT_EQ(ud->getStringForKey("spaces"), "  a  b  ");
    EXPECT_EQ(ud->getStringForKey("markup"), "<dict>&amp;</dict>");
    // The default is the opposite of the stored value, so a lost key cannot pass.
    EXPECT_TRUE(ud->getBoolForKey("on", false));
    EXPECT_FALSE(ud->getBoolForKey("off", true));
    EXPECT_EQ(ud->getIntegerForKey("max"), INT_MAX);
    EXPECT_EQ(ud->getIntegerForKey("min"), INT_MIN);
    EXPECT_EQ(ud->getFloatForKey("float"), 0.1f);
    EXPECT_EQ(ud->getFloatForKey("tinyFloat"), FLT_MIN);
    EXPECT_EQ(ud->getDoubleForKey("double"), 0.1);
    // Equality is exact: the text in the file must carry enough digits, up to 17 for a double such
    // as 1.0 / 3.0, to give back the same bits.
    EXPECT_EQ(ud->getDoubleForKey("third"), 1.0 / 3.0);

    // The file is an ordinary plist dictionary in the writable folder.
    AutoreleasePool pool;
    Dictionary* onDisk = plist::readDictionaryFromFile(dir.path() + UserDefault::fileName());
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->count(), 12u);
}

TEST_F(UserDefaultTest, MissingKeysGiveTheDefaultAndNothingIsWrittenBeforeFlush) {
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getStringForKey("app_data"), "");
    EXPECT_EQ(ud->getStringForKey("app_data", "def"), "def");
    EXPECT_TRUE(ud->getBoolForKey("b", true));
    EXPECT_EQ(ud->getIntegerForKey("i", -5), -5);
    EXPECT_EQ(ud->getFloatForKey("f", 2.5f), 2.5f);
    EXPECT_EQ(ud->getDoubleForKey("d", -1.25), -1.25);
    EXPECT_FALSE(ud->hasKey("app_data"));

    ud->setStringForKey("app_data", "unsaved");
    EXPECT_EQ(ud->getStringForKey("app_data"), "unsaved");
    EXPECT_TRUE(files().empty());  // only flush writes
    // Purging drops the unsaved value instead of writing it.
    UserDefault::purge();
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("app_data"), "");

    ud = UserDefault::getInstance();
    ud->setStringForKey("gone", "x");
    ASSERT_TRUE(ud->flush());
    // The first flush put the key on disk, so the deletion has to be flushed too before a reload
    // can miss it.
    ud->deleteValueForKey("gone");
    ASSERT_TRUE(ud->flush());
    UserDefault::purge();
    EXPECT_FALSE(UserDefault::getInstance()->hasKey("gone"));
    // Only the store itself: no temporary file is left beside it.
    EXPECT_EQ(files(), std::vector<std::string>{UserDefault::fileName()});
}

TEST_F(UserDefaultTest, ValuesReadAcrossTypes) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("int", 12);
    ud->setStringForKey("numText", " 42 ");
    ud->setStringForKey("realText", "2.5");
    ud->setStringForKey("word", "abc");
    ud->setStringForKey("trueText", "true");
    ud->setDoubleForKey("real", 3.9);
    ud->setDoubleForKey("huge", 1e300);
    ud->setBoolForKey("flag", true);

    struct Case {
        const char* key;
        std::string asString;
        int asInt;  // default -1
        double asDouble;  // default -1
        int asBool;  // -1: the default (false) came back
    };
    // Text converts to a number only when all of it fits, spaces around it aside: realText is no
    // int and gives the default, while the stored double 3.9 is cut to 3. A double beyond the int
    // range stops at INT_MAX. As bool, the word true is accepted but the text 42 is not, so
    // numText gives the default; the stored numbers here are nonzero and count as true.
    const std::vector<Case> cases = {
        {"int", "12", 12, 12.0, 1},
        {"numText", " 42 ", 42, 42.0, -1},
        {"realText", "2.5", -1, 2.5, -1},
        {"word", "abc", -1, -1.0, -1},
        {"trueText", "true", -1, -1.0, 1},
        {"real", "3.9", 3, 3.9, 1},
        {"huge", "1e+300", INT_MAX, 1e300, 1},
        {"flag", "true", 1, 1.0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ud->getStringForKey(c.key, "def"), c.asString) << c.key;
        EXPECT_EQ(ud->getIntegerForKey(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(ud->getDoubleForKey(c.key, -1.0), c.asDouble) << c.key;
        const bool b = ud->getBoolForKey(c.key, false);
        EXPECT_EQ(b, c.asBool == 1) << c.key;
    }
    // A later set of another type replaces the value.
    ud->setStringForKey("int", "now text");
    EXPECT_EQ(ud->getIntegerForKey("int", 7), 7);
}

TEST_F(UserDefaultTest, UnreadableStoreIsKeptAsideNeverOverwritten) {
    const std::vector<std::string> broken = {
        "",                                              // empty file
        "garbage \x01\x02 not xml",                      // not XML
        "<?xml version=\"1.0\"?><plist><dict><key>a</key><string>cut",  // torn
        "<plist><array><string>x</string></array></plist>",             // not a dictionary
    };
    std::vector<std::string> asideSoFar;
    for (size_t i = 0; i < broken.size(); ++i) {
        // Round i adds i hash signs, so the copies can be told apart later; round 0 stays truly
        // empty.
        const std::string bytes = broken[i] + std::string(i, '#');  // each file different
        dir.write(UserDefault::fileName(), bytes);
        UserDefault::purge();
        // The store is loaded inside getInstance(), so the capture has to begin before it.
        ScopedLogCapture capture;
        UserDefault* ud = UserDefault::getInstance();
        EXPECT_TRUE(capture.contains("UserDefault: cannot read")) << i;
        EXPECT_TRUE(capture.contains(".unreadable-")) << i;
        EXPECT_EQ(ud->getStringForKey("app_data", "def"), "def");

        // The bad file sits under a new name, byte for byte, and older ones are untouched.
        const auto aside = asideFiles();
        // Each round adds one aside file, four in the end; with a single fixed name a later file
        // would have replaced the earlier one.
        ASSERT_EQ(aside.size(), i + 1);
        std::string fresh;
        for (const auto& a : aside)
            if (std::find(asideSoFar.begin(), asideSoFar.end(), a) == asideSoFar.end()) fresh = a;
        ASSERT_FALSE(fresh.empty());
        EXPECT_EQ(test_support::readFile(dir.path() + fresh), bytes);
        asideSoFar.push_back(fresh);

        // The next flush writes a good store in its place.
        ud->setStringForKey("app_data", "new " + std::to_string(i));
        ASSERT_TRUE(ud->flush());
        UserDefault::purge();
        EXPECT_EQ(UserDefault::getInstance()->getStringForKey("app_data"), "new " + std::to_string(i));
    }
    for (size_t i = 0; i < asideSoFar.size(); ++i)
        EXPECT_EQ(test_support::readFile(dir.path() + asideSoFar[i]), broken[i] + std::string(i, '#'));
}

TEST_F(UserDefaultTest, StoreThatCannotBeMovedAsideIsNeitherReadNorOverwritten) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    const std::string sub = dir.path() + "locked/";
    ASSERT_TRUE(FileUtils::createDirectories(sub));
    dir.write(std::string("locked/") + UserDefault::fileName(), "not a plist");
    chmod(sub.c_str(), 0555);  // no new names in the folder: the file cannot be renamed
    FileUtils::getInstance()->setWritablePath(sub);
    UserDefault::purge();
    ScopedLogCapture capture;
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_TRUE(capture.contains("nor move it aside"));
    ud->setStringForKey("app_data", "x");
    // With the old file still in place, flush must fail and not replace bytes that could not be
    // read. The new value stays in memory for the next attempt.
    EXPECT_FALSE(ud->flush());
    // Gives write access back, so the second flush can rename and create files here.
    chmod(sub.c_str(), 0755);
    EXPECT_EQ(test_support::readFile(sub + UserDefault::fileName()), "not a plist");
    // Once the folder can be changed, the flush moves the old file aside and then writes.
    EXPECT_TRUE(ud->flush());
    UserDefault::purge();
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("app_data"), "x");
}

// The child's store after n flushes: consistent values that a torn file could not fake.
std::string payloadFor(int generation) {
    std::string p;
    // Neighbouring generations share no number: 0 covers 0 to 399 and 1 covers 7919 to 8318, so a
    // mix of two writes matches neither payload. Generations up to 271181 keep the sum within a
    // 32-bit int.
    for (int i = 0; i < 400; ++i) p += std::to_string(generation * 7919 + i) + ",";
    return p;
}

// Runs in the forked child and does not return; the parent ends it with a signal. Each pass sets
// three values that must agree and flushes once, so mismatched values in the file would reveal a
// partial write.
[[noreturn]] void writeForever() {
    UserDefault::purge();  // the parent's copy; read what is on disk now
    UserDefault* ud = UserDefault::getInstance();
    for (;;) {
        const int next = ud->getIntegerForKey("generation", 0) + 1;
        ud->setIntegerForKey("generation", next);
        ud->setStringForKey("payload", payloadFor(next));
        ud->setStringForKey("echo", std::to_string(next));
        ud->flush();
    }
}

TEST_F(UserDefaultTest, StoreIsOldOrNewAfterAWriterIsKilledAtRandomInstants) {
    {
        UserDefault* ud = UserDefault::getInstance();
        ud->setIntegerForKey("generation", 0);
        ud->setStringForKey("payload", payloadFor(0));
        ud->setStringForKey("echo", "0");
        ASSERT_TRUE(ud->flush());
        UserDefault::purge();
    }
    const std::string path = dir.path() + UserDefault::fileName();
    // The seed is fixed, so the delays repeat from run to run; where a kill lands still depends on
    // scheduling.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    const int kills = 220;
    int last = 0, advanced = 0;
    for (int round = 0; round < kills; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child never gets past this call, so the rest of the loop runs in the parent alone.
        if (pid == 0) writeForever();
        usleep(static_cast<useconds_t>(delayMicros(rng)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        // Waiting until the child is gone means that it cannot still be writing while the file is
        // read below.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        AutoreleasePool pool;
        // Read directly and not through UserDefault, which would move a broken file aside and
        // start afresh, hiding the damage.
        const std::string text = test_support::readFile(path);
        std::string error;
        Dictionary* d = plist::parseDictionary(text.data(), text.size(), &error);
        ASSERT_NE(d, nullptr) << "round " << round << ": store unreadable: " << error;
        auto* gen = d->objectForKeyAs<Integer>("generation");
        auto* payload = d->objectForKeyAs<String>("payload");
        auto* echo = d->objectForKeyAs<String>("echo");
        ASSERT_TRUE(gen && payload && echo) << "round " << round;
        // With last at 7, a child killed before its first flush leaves 7, and one killed during
        // its third leaves 9 or 10.
        const int g = gen->intValue();
        // Old (the generation before this child) or newer, and all of one generation.
        ASSERT_GE(g, last) << "round " << round;
        ASSERT_EQ(payload->getString(), payloadFor(g)) << "round " << round;
        ASSERT_EQ(echo->getString(), std::to_string(g)) << "round " << round;
        if (g > last) ++advanced;
        last = g;
    }
    // The kills did land while the children were writing, not only before they began.
    EXPECT_GT(advanced, 0);
    EXPECT_GT(last, 0);

    // Nothing was judged unreadable, and the next start clears the dead writers' temporary files.
    UserDefault::purge();
    ScopedLogCapture capture;
    // Creating the instance loads the store and also clears leftovers, so it has to come before
    // the look at files() below.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("generation", -1), last);
    EXPECT_FALSE(capture.contains("cannot read"));
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(files(), std::vector<std::string>{UserDefault::fileName()});
    std::printf("kills: %d, rounds in which the store advanced: %d, last generation: %d\n", kills, advanced, last);
}

}  // namespace
