// The key/value dictionary "data_1.plist", its value makers and readers, AppData and AdsData.

#include "Data/AdsData.h"
#include "Data/AppData.h"
#include "Data/BaseData.h"
#include "TestOsUtils.h"
#include "Utils/Utils.h"
#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/log.h"
#include "base/value.h"
#include "platform/file_utils.h"
#include "platform/plist.h"
#include "temp_dir.h"
#include "log_lines.h"
#include "game_fixture.h"
#include "param_names.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

using test_support::fileExists;
using test_support::linesContaining;

namespace {

// A BaseData with a chosen prefix (the class itself has no factory).
class PlainData : public BaseData {
public:
    // The reference from new is handed to the autorelease pool, so a test uses the raw pointer and
    // never releases it. This needs a live pool, which the DataTest fixture holds as a member.
    static PlainData* create(const std::string& prefix) {
        auto* d = new PlainData();
        d->setKeyPrefix(prefix);
        d->autorelease();
        return d;
    }
};

// Gives each test its own writable folder and reset host settings. The data dictionary is shared
// static state, so a test that wants to see what is really on disk must purge it before reading.
class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::useWritableFolder(dir.path());
        TestOsUtils::instance()->reset();
    }
    // gtest runs this before the fixture's members are destroyed, so the shared dictionary is
    // dropped while the pool and the folder still exist and no entries leak into the next test.
    void TearDown() override { BaseData::purgeDataDictionary(); }

    std::string dataFile() const { return dir.path() + "data_1.plist"; }

    // Members are destroyed in reverse order: the folder goes first, then the pool with the
    // objects created during the test.
    kit::AutoreleasePool pool;
    test_support::TempDir dir;
};

// --- keys and value makers -----------------------------------------------------------------------

TEST_F(DataTest, KeysAreThePrefixAnUnderscoreAndTheName) {
    // The underscore is added even when the prefix is empty, so the result is "_bannerEnable" and
    // not the bare name.
    EXPECT_EQ(PlainData::create("adsData")->toKey("bannerEnable"), "adsData_bannerEnable");
    EXPECT_EQ(PlainData::create("")->toKey("bannerEnable"), "_bannerEnable");
    EXPECT_EQ(PlainData::create("appData")->getKeyPrefix(), "appData");
}

TEST_F(DataTest, ValueMakers) {
    EXPECT_EQ(BaseData::toVal("text")->getString(), "text");
    EXPECT_EQ(BaseData::toVal(true)->getString(), "1");
    EXPECT_EQ(BaseData::toVal(false)->getString(), "0");
    EXPECT_EQ(BaseData::toVal(-42)->getString(), "-42");
    // long is 64 bits here and 32 on 32-bit ARM: its extremes print whole on both.
    EXPECT_EQ(BaseData::toVal(LONG_MAX)->getString(), std::to_string(LONG_MAX));
    EXPECT_EQ(BaseData::toVal(LONG_MIN)->getString(), std::to_string(LONG_MIN));
    EXPECT_EQ(BaseData::toVal(2.5)->getString(), "2.500000");
    EXPECT_EQ(BaseData::toVal(0.25f)->getString(), "0.250000");
    EXPECT_EQ(BaseData::toVal(-1.0 / 3)->getString(), "-0.333333");
}

// --- readers -------------------------------------------------------------------------------------

struct ReadCase {
    const char* text;
    // False only for "0", "false" and the empty text, compared exactly: "00", "False" and "no" are
    // all true.
    bool asBool;
    // Reads the leading decimal digits and ignores the rest, so "12abc" gives 12 and "1e3" stops
    // at the e and gives 1. Values out of range are held at INT_MIN or INT_MAX.
    int asInt;
    long long asLong;  // what a 64-bit long reads; a 32-bit long clamps it to its own range
    double asDouble;
};

// The reading of a number beyond long is the nearest long (LONG_MAX is 2^31 - 1 on 32-bit ARM).
long clampedToLong(long long v) {
    // Where long has 64 bits neither comparison can be true and v passes unchanged. Where it has
    // 32, 3000000000 becomes 2147483647.
    if (v > LONG_MAX) return LONG_MAX;
    if (v < LONG_MIN) return LONG_MIN;
    return static_cast<long>(v);
}

// Builds on DataTest for its pool, which owns the kit::String made for each case.
class ReaderTest : public DataTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReaderTest, ReadTextsAsCDoes) {
    const ReadCase& c = GetParam();
    kit::String* s = kit::String::create(c.text);
    EXPECT_EQ(BaseData::toStr(s, "def"), c.text);
    // The default is the opposite of the expected answer, and the numeric readers get -777, which
    // no case expects. A reader that wrongly fell back to its default would therefore fail here.
    EXPECT_EQ(BaseData::toBool(s, !c.asBool), c.asBool) << c.text;
    EXPECT_EQ(BaseData::toInt(s, -777), c.asInt) << c.text;
    EXPECT_EQ(BaseData::toLong(s, -777), clampedToLong(c.asLong)) << c.text;
    EXPECT_DOUBLE_EQ(BaseData::toDouble(s, -777), c.asDouble) << c.text;
    EXPECT_FLOAT_EQ(BaseData::toFloat(s, -777), static_cast<float>(c.asDouble)) << c.text;
}

// The int and long columns differ on purpose. The long reading follows the floating-point value,
// so "1e3" is 1000 as long but 1 as int, and "0x1A" is 26 against 0. "-2147483649" lies one below
// the smallest 32-bit int, so int stops at INT_MIN while a 64-bit long holds it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderTest,
    ::testing::Values(ReadCase{"0", false, 0, 0, 0}, ReadCase{"false", false, 0, 0, 0},
                      ReadCase{"", false, 0, 0, 0}, ReadCase{"no", true, 0, 0, 0},
                      ReadCase{"False", true, 0, 0, 0}, ReadCase{"00", true, 0, 0, 0},
                      ReadCase{"1", true, 1, 1, 1}, ReadCase{"12abc", true, 12, 12, 12},
                      ReadCase{"abc", true, 0, 0, 0}, ReadCase{"3.9", true, 3, 3, 3.9},
                      ReadCase{"-3.9", true, -3, -3, -3.9}, ReadCase{"  42 ", true, 42, 42, 42},
                      ReadCase{"+7", true, 7, 7, 7}, ReadCase{"1e3", true, 1, 1000, 1000},
                      ReadCase{"99999999999", true, INT_MAX, 99999999999LL, 99999999999.0},
                      ReadCase{"-99999999999", true, INT_MIN, -99999999999LL, -99999999999.0},
                      ReadCase{"3000000000", true, INT_MAX, 3000000000LL, 3000000000.0},
                      ReadCase{"-2147483649", true, INT_MIN, -2147483649LL, -2147483649.0},
                      ReadCase{"1e300", true, 1, LLONG_MAX, 1e300},
                      ReadCase{"-1e300", true, -1, LLONG_MIN, -1e300},
                      // atoi reads decimal digits only; atof also reads a hexadecimal number.
                      ReadCase{"012", true, 12, 12, 12}, ReadCase{"0x1A", true, 0, 26, 26}),
    [](const ::testing::TestParamInfo<ReadCase>& info) {
        // gtest needs unique names made of letters, digits and underscores. The index is passed
        // along because texts such as "3.9" and "-3.9" differ only in punctuation.
        return test_support::numberedName(info.index, std::string("text_") + info.param.text);
    });

TEST_F(DataTest, ReadersGiveTheDefaultForAnythingButText) {
    // The null entry is what getDic returns for a missing key, so a caller can pass its result
    // straight to a reader. The number and boolean objects show that the type decides: an Integer
    // of 5 is not converted.
    kit::Ref* others[] = {nullptr, kit::Integer::create(5), kit::Double::create(2.5), kit::Bool::create(true),
                          kit::Dictionary::create()};
    for (kit::Ref* obj : others) {
        EXPECT_EQ(BaseData::toStr(obj, "def"), "def");
        // Both defaults are tried, since with one alone a fixed answer could pass for the default.
        EXPECT_TRUE(BaseData::toBool(obj, true));
        EXPECT_FALSE(BaseData::toBool(obj, false));
        EXPECT_EQ(BaseData::toInt(obj, 9), 9);
        EXPECT_EQ(BaseData::toLong(obj, 9), 9);
        EXPECT_EQ(BaseData::toFloat(obj, 9.5f), 9.5f);
        EXPECT_EQ(BaseData::toDouble(obj, 9.25), 9.25);
    }
}

TEST_F(DataTest, NotANumberReadsAsZeroForLong) {
    // The text is present, so the default 5 is not used; NaN has no integer value and reads as 0.
    // The double reader passes NaN through, which has to be tested with isnan because NaN never
    // equals itself.
    EXPECT_EQ(BaseData::toLong(kit::String::create("nan"), 5), 0);
    EXPECT_TRUE(std::isnan(BaseData::toDouble(kit::String::create("nan"), 5)));
}

// --- the dictionary file -------------------------------------------------------------------------

TEST_F(DataTest, MissingFileGivesAnEmptyDictionary) {
    EXPECT_EQ(BaseData::getDataDictionary()->count(), 0u);
    // getDic takes the whole key and adds no prefix of its own, so callers build the key with
    // toKey first. Looking up a missing key does not create the file either.
    EXPECT_EQ(PlainData::create("x")->getDic("x_a"), nullptr);
    EXPECT_FALSE(fileExists(dataFile()));
}

TEST_F(DataTest, DictionaryIsReadOnceFromTheWritableFolder) {
    // The file has to be in place before the first access, because that access loads the
    // dictionary and keeps it in memory.
    test_support::writeFile(dataFile(),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                            "<key>x_a</key><string>hello</string><key>x_n</key><integer>3</integer>"
                            "</dict></plist>\n");
    PlainData* d = PlainData::create("x");
    EXPECT_EQ(BaseData::toStr(d->getDic("x_a"), ""), "hello");
    // Stored as something other than text: the default.
    EXPECT_EQ(BaseData::toInt(d->getDic("x_n"), -1), -1);

    // Later changes to the file are not seen.
    test_support::writeFile(dataFile(), "<plist><dict><key>x_a</key><string>changed</string></dict></plist>");
    EXPECT_EQ(BaseData::toStr(d->getDic("x_a"), ""), "hello");
    // Dropping the cached copy makes the next getDic load the file again, which is when the
    // changed text appears.
    BaseData::purgeDataDictionary();
    EXPECT_EQ(BaseData::toStr(d->getDic("x_a"), ""), "changed");
}

TEST_F(DataTest, UnreadableFileGivesAnEmptyDictionary) {
    test_support::writeFile(dataFile(), "not a property list");
    kit::ScopedLogCapture log;
    // A failed load looks like a missing file to callers: no entries, so every reader returns its
    // default.
    EXPECT_EQ(BaseData::getDataDictionary()->count(), 0u);
}

// A data file that cannot be read is renamed aside with its bytes intact, and the next save
// writes a fresh file beside it: the player's file is never written over.
struct UnreadableCase {
    const char* name;
    // A std::string and not a C string, because the Binary case holds a zero byte. Its length is
    // given as 11 (8 letters and digits, then 3 single bytes), otherwise the text would end at the
    // zero.
    std::string bytes;
};

class UnreadableFileTest : public DataTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFileTest, IsKeptAsideAndNeverOverwritten) {
    const std::string& bytes = GetParam().bytes;
    test_support::writeFile(dataFile(), bytes);
    kit::ScopedLogCapture log;
    PlainData* d = PlainData::create("x");
    // This first access does the moving aside; no save is needed to trigger it. The checks that
    // follow run before anything is written.
    EXPECT_EQ(BaseData::getDataDictionary()->count(), 0u);

    const std::vector<std::string> aside = test_support::filesStartingWith(dir.path(), "data_1.plist.unreadable-");
    // Must stop the test on failure, since aside[0] is used from here on.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test_support::readFile(dir.path() + aside[0]), bytes);
    EXPECT_FALSE(fileExists(dataFile()));
    const auto said = linesContaining(log, "BaseData: cannot read " + dataFile());
    ASSERT_EQ(said.size(), 1u);
    // The single log line names both the original path and the new one, so the kept file can be
    // found from the log.
    EXPECT_NE(said[0].find("kept it as " + dir.path() + aside[0]), std::string::npos) << said[0];

    d->setDic(BaseData::toVal("new"), "x_v");
    d->saveData(true);
    EXPECT_EQ(linesContaining(log, "★データを保存しました。").size(), 1u);
    EXPECT_EQ(test_support::readFile(dir.path() + aside[0]), bytes);
    // Without the purge the value would come from memory and prove nothing about the file just
    // written.
    BaseData::purgeDataDictionary();
    EXPECT_EQ(BaseData::toStr(d->getDic("x_v"), ""), "new");
    // Loading the fresh file moves nothing more aside. The whole list is compared, so the kept
    // file must also still have its old name.
    EXPECT_EQ(test_support::filesStartingWith(dir.path(), "data_1.plist.unreadable-"), aside);
}

// RootIsAnArray is a well-formed property list but still counts as unreadable, because the data
// must be a dictionary. An existing file with no bytes is treated the same way, unlike a missing
// file.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFileTest,
    ::testing::Values(
        UnreadableCase{"Garbage", "not a property list"},
        UnreadableCase{"Empty", ""},
        UnreadableCase{"Truncated", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>x_a</key><str"},
        UnreadableCase{"RootIsAnArray", "<plist version=\"1.0\"><array><string>a</string></array></plist>"},
        UnreadableCase{"Binary", std::string("bplist00\0\xff\x01", 11)}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

TEST_F(DataTest, AReadableFileStaysWhereItIs) {
    const std::string text = "<plist version=\"1.0\"><dict><key>x_n</key><integer>3</integer></dict></plist>";
    test_support::writeFile(dataFile(), text);
    // The integer entry counts as loaded although the text readers would answer it with their
    // default. Comparing the file's text next shows that loading does not rewrite it.
    EXPECT_EQ(BaseData::getDataDictionary()->count(), 1u);
    EXPECT_EQ(test_support::readFile(dataFile()), text);
    EXPECT_TRUE(test_support::filesStartingWith(dir.path(), "data_1.plist.unreadable-").empty());
}

TEST_F(DataTest, TemporaryFilesOfADeadWriterAreRemoved) {
    // A child that exits at once supplies a process id whose owner is known to be gone. It leaves
    // through _Exit so that it neither runs exit handlers nor flushes output buffers copied from
    // the test process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) std::_Exit(0);
    // The child must be reaped here: until then it remains as a zombie and its process id still
    // exists.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // The name carries the writer's process id and then a number. For process 4321 it would be
    // "data_1.plist.tmp-4321-1".
    const std::string stale = "data_1.plist.tmp-" + std::to_string(child) + "-1";
    test_support::writeFile(dir.path() + stale, "<plist><dict><key>half</key>");
    test_support::writeFile(dataFile(), "<plist version=\"1.0\"><dict><key>x_a</key><string>kept</string></dict></plist>");
    // Loading does the clean-up and takes its entries from the real file; the half-written text in
    // the leftover is not used.
    EXPECT_EQ(BaseData::toStr(BaseData::getDataDictionary()->objectForKey("x_a"), ""), "kept");
    EXPECT_FALSE(fileExists(dir.path() + stale));
}

// Run in a child process: the folder is made read-only for it (as root it first becomes nobody),
// so the unreadable file can be neither moved aside nor written over.
[[noreturn]] void unmovableFileIsNeverWrittenOver(const std::string& dir, const std::string& bytes) {
    // gtest assertions made in the child do not reach the parent. A failure is therefore reported
    // by exit code 1, with the reason on stderr where the parent can show it.
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::_Exit(1);
    };
    // Root ignores permission bits, so the read-only mode below would not hold it back. The change
    // of user cannot be undone, which is one reason for a separate process.
    if (::geteuid() == 0 && ::setuid(65534) != 0) fail("cannot leave root");
    // Works after leaving root only because the test gave the folder to this user beforehand. Mode
    // 0555 still allows listing and reading, but creating or renaming a file needs write
    // permission on the folder.
    if (::chmod(dir.c_str(), 0555) != 0) fail("cannot make the folder read-only");
    const std::string file = dir + "data_1.plist";
    {
        // The inner block destroys the pool and the log capture before the final _Exit, which runs
        // no destructors.
        kit::AutoreleasePool pool;
        kit::ScopedLogCapture log;
        PlainData* d = PlainData::create("x");
        // This is the first use of the dictionary, so it loads the file, fails to read it and
        // fails to move it, which the next check finds in the log.
        d->setDic(BaseData::toVal("new"), "x_v");
        if (linesContaining(log, "nor move it aside").size() != 1) fail("no log of the file left in place");
        d->saveData(true);
        if (linesContaining(log, "BaseData: not writing " + file).size() != 1) fail("the save was not refused");
        // A write that is attempted and fails logs a "FileUtils:" line. None may appear here,
        // which shows that the save was refused before touching the disk.
        if (!linesContaining(log, "FileUtils:").empty()) fail("a write was tried: " + linesContaining(log, "FileUtils:")[0]);
        if (!linesContaining(log, "★").empty()) fail("reported as saved");
        if (test_support::readFile(file) != bytes) fail("the file changed");

        // Once the folder can be written again, the file is moved aside first, then the save goes in.
        if (::chmod(dir.c_str(), 0755) != 0) fail("cannot make the folder writable");
        // The value set earlier is still in memory after the refused save, so the same call can be
        // repeated without setting it again.
        d->saveData(true);
        const auto aside = test_support::filesStartingWith(dir, "data_1.plist.unreadable-");
        if (aside.size() != 1) fail("not moved aside later");
        if (test_support::readFile(dir + aside[0]) != bytes) fail("the aside file lost bytes");
        // Exactly one line: the refused save must not have logged it, and this one must.
        if (linesContaining(log, "★データを保存しました。").size() != 1) fail("not saved later");
        BaseData::purgeDataDictionary();
        if (BaseData::toStr(d->getDic("x_v"), "") != "new") fail("the later save is not readable");
        BaseData::purgeDataDictionary();
    }
    // EXPECT_EXIT looks for this text on stderr, together with exit code 0.
    std::fprintf(stderr, "left untouched\n");
    std::_Exit(0);
}

TEST_F(DataTest, AnUnreadableFileThatCannotBeMovedIsNeverWrittenOver) {
    const std::string bytes = "<plist><dict><key>x_a</key><string>half";
    test_support::writeFile(dataFile(), bytes);
    if (::geteuid() == 0) {
        // Hands the folder to the user that the child turns into; only the owner or root may
        // change its mode.
        ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
    }
    // The change of user ends with the child, but the folder's mode lives on disk. It is set back
    // afterwards in case the child stopped while the folder was read-only, so that the folder can
    // be removed.
    EXPECT_EXIT(unmovableFileIsNeverWrittenOver(dir.path(), bytes), ::testing::ExitedWithCode(0), "left untouched");
    ::chmod(dir.path().c_str(), 0755);
}

TEST_F(DataTest, ASaveThatCannotBeWrittenIsNotReportedSaved) {
    // The writable folder lies under a plain file: nothing can be created there.
    test_support::writeFile(dir.path() + "plain", "x");
    // A path that runs through a plain file fails for every user, root included, so this case
    // needs no child process or permission changes.
    test_support::useWritableFolder(dir.path() + "plain/sub");
    PlainData* d = PlainData::create("x");
    d->setDic(BaseData::toVal("v"), "x_v");
    kit::ScopedLogCapture log;
    d->saveData(true);
    EXPECT_TRUE(linesContaining(log, "★").empty());
    // Here the write was really tried and failed, unlike the refused save above, which logs no
    // such line.
    EXPECT_FALSE(linesContaining(log, "FileUtils:").empty());
    EXPECT_EQ(BaseData::toStr(d->getDic("x_v"), ""), "v");  // still in memory
}

TEST_F(DataTest, SaveWritesTheFileOnlyWhenFlushing) {
    PlainData* d = PlainData::create("x");
    // toKey turns "v" into "x_v", the key used for the lookups below.
    d->setDic(BaseData::toVal(2.5), d->toKey("v"));
    kit::ScopedLogCapture log;
    d->saveData(false);
    EXPECT_FALSE(fileExists(dataFile()));
    // An unflushed save is silent: the saved message appears only when the file has been written.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(BaseData::toStr(d->getDic("x_v"), ""), "2.500000");

    d->saveData(true);
    EXPECT_TRUE(fileExists(dataFile()));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"★データを保存しました。"});
    // Reads the file directly, past the dictionary in memory, which would show the value whether
    // or not it had been written.
    kit::Dictionary* onDisk = kit::plist::readDictionaryFromFile(dataFile());
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(BaseData::toStr(onDisk->objectForKey("x_v"), ""), "2.500000");
}

TEST_F(DataTest, SetDicReplacesAndNullRemoves) {
    PlainData* d = PlainData::create("x");
    d->setDic(BaseData::toVal("a"), "k");
    d->setDic(BaseData::toVal("b"), "k");
    EXPECT_EQ(BaseData::toStr(d->getDic("k"), ""), "b");
    // Storing null is the way to delete a key; afterwards getDic answers null, as for a key that
    // never existed.
    d->setDic(nullptr, "k");
    EXPECT_EQ(d->getDic("k"), nullptr);
}

// --- AdsData -------------------------------------------------------------------------------------

struct PlatformCase {
    const char* name;
    // The simulated host; the four flags after it are the defaults expected there.
    bool ios, amazon;
    bool wall, reward, sns, video;
};

class AdsPlatformTest : public DataTest, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(AdsPlatformTest, DefaultsFollowTheHost) {
    const PlatformCase& c = GetParam();
    // The host is chosen before create, because the checks read the defaults of a fresh object
    // with no setData or loadData in between.
    TestOsUtils::instance()->settings.ios = c.ios;
    TestOsUtils::instance()->settings.amazon = c.amazon;
    AdsData* ads = AdsData::create();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->getWallEnable(), c.wall);
    EXPECT_EQ(ads->getRewardEnable(), c.reward);
    EXPECT_EQ(ads->getSnsEnable(), c.sns);
    EXPECT_EQ(ads->getVideoEnable(), c.video);
    // From here on the expected values are the same for every host.
    EXPECT_TRUE(ads->getBannerEnable());
    EXPECT_TRUE(ads->getResultBannerEnable());
    EXPECT_TRUE(ads->getInterstitialEnable());
    EXPECT_EQ(ads->getBannerIds(), "2,6,5,16");
    EXPECT_EQ(ads->getWallId(), "");
    EXPECT_EQ(ads->getInterstitialId(), 0);
    EXPECT_EQ(ads->getUpdateTime(), 0);
    EXPECT_EQ(ads->getKeyPrefix(), "adsData");
}

// Rewards are on only when neither flag is set, and video is off only on Amazon. With both flags
// set the iOS row applies in full, so iOS has to be tested first.
INSTANTIATE_TEST_SUITE_P(Cases, AdsPlatformTest,
                         ::testing::Values(PlatformCase{"Android", false, false, true, true, true, true},
                                           PlatformCase{"Ios", true, false, false, false, false, true},
                                           PlatformCase{"Amazon", false, true, true, false, true, false},
                                           PlatformCase{"IosWinsOverAmazon", true, true, false, false, false, true}),
                         [](const ::testing::TestParamInfo<PlatformCase>& info) { return info.param.name; });

TEST_F(DataTest, BannerRotation) {
    AdsData* ads = AdsData::create();
    EXPECT_EQ(ads->getBannerId(), 2);
    std::vector<int> next;
    for (int i = 0; i < 6; ++i) next.push_back(ads->getNextBannerId());
    // The position starts at 0 (id 2) and wraps after the fourth id: 1, 2, 3, 0, 1, 2. It ends at
    // 2, which the two-entry list set next does not have.
    EXPECT_EQ(next, (std::vector<int>{6, 5, 16, 2, 6, 5}));

    // The index beyond a shorter list falls back to the first identifier.
    ads->setBannerIds("9,8");
    EXPECT_EQ(ads->getBannerId(), 9);
    EXPECT_EQ(ads->getNextBannerId(), 8);

    ads->setBannerIds("7");
    // A list with one id wraps onto itself at every step.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ads->getNextBannerId(), 7);

    // Empty pieces are dropped; a list with no part yields 0 and restarts the rotation.
    ads->setBannerIds(",,3,,4,");
    EXPECT_EQ(ads->getBannerId(), 3);
    EXPECT_EQ(ads->getNextBannerId(), 4);
    ads->setBannerIds(",,,");
    EXPECT_EQ(ads->getBannerId(), 0);
    ads->setBannerIds("a,12x");
    // This 0 comes from reading "a" as a number, not from an empty list. The next piece, "12x",
    // gives 12.
    EXPECT_EQ(ads->getBannerId(), 0);
    EXPECT_EQ(ads->getNextBannerId(), 12);
}

TEST_F(DataTest, IdentifiersAreReadAsAtoiDoes) {
    EXPECT_EQ(AdsData::parseId("12abc"), 12);
    EXPECT_EQ(AdsData::parseId(""), 0);
    EXPECT_EQ(AdsData::parseId("abc"), 0);
    EXPECT_EQ(AdsData::parseId(" -5"), -5);
    EXPECT_EQ(AdsData::parseId("99999999999"), INT_MAX);
    AdsData* ads = AdsData::create();
    ads->setData(R"({"interstitialId":"345"})");
    // The identifier arrives as JSON text and is turned into a number here. A JSON number would be
    // ignored, as the NumberIsNotAText case shows.
    EXPECT_EQ(ads->getInterstitialId(), 345);
}

struct SetDataCase {
    const char* name;
    const char* json;
    // Expected afterwards, from a fresh Android configuration.
    bool banner, resultBanner, wall, interstitial, video, reward, sns;
    const char* bannerIds;
    const char* wallId;
    int interstitialId;
    // The complete line expected, with the line number in the JSON text and what remains from the
    // point of the error.
    const char* log;  // "" when nothing is logged
};

class AdsSetDataTest : public DataTest, public ::testing::WithParamInterface<SetDataCase> {};

TEST_P(AdsSetDataTest, AppliesMembersOfTheRightTypeAndStampsTheTime) {
    const SetDataCase& c = GetParam();
    AdsData* ads = AdsData::create();
    // Taken before the call so that the stamp can be bounded on both sides; its exact value cannot
    // be known.
    const double before = Utils::getTimeNow();
    kit::ScopedLogCapture log;
    ads->setData(c.json);
    EXPECT_EQ(ads->getBannerEnable(), c.banner);
    EXPECT_EQ(ads->getResultBannerEnable(), c.resultBanner);
    EXPECT_EQ(ads->getWallEnable(), c.wall);
    EXPECT_EQ(ads->getInterstitialEnable(), c.interstitial);
    EXPECT_EQ(ads->getVideoEnable(), c.video);
    EXPECT_EQ(ads->getRewardEnable(), c.reward);
    EXPECT_EQ(ads->getSnsEnable(), c.sns);
    EXPECT_EQ(ads->getBannerIds(), c.bannerIds);
    EXPECT_EQ(ads->getWallId(), c.wallId);
    EXPECT_EQ(ads->getInterstitialId(), c.interstitialId);
    // Stamped in every case, and never taken from the document.
    EXPECT_GE(ads->getUpdateTime(), before);
    EXPECT_LE(ads->getUpdateTime(), Utils::getTimeNow());
    if (std::string(c.log).empty()) {
        EXPECT_TRUE(log.lines().empty());
    } else {
        // Compares the whole log, so an additional line fails as well as a wrong one.
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.log});
    }
}

// In SyntaxError the first member is valid, yet bannerEnable stays true: a document that fails to
// parse changes no setting. TrailingText is the opposite case, where the complete object is
// applied and the words after it are ignored without a log line. The updateTime of 5 in AllMembers
// must not replace the stamp.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdsSetDataTest,
    ::testing::Values(
        SetDataCase{"AllMembers",
                    R"({"bannerEnable":false,"bannerIds":"1,2","resultBannerEnable":false,"wallEnable":false,)"
                    R"("wallId":"w9","interstitialEnable":false,"interstitialId":"77","videoEnable":false,)"
                    R"("rewardEnable":false,"snsEnable":false,"updateTime":5})",
                    false, false, false, false, false, false, false, "1,2", "w9", 77, ""},
        SetDataCase{"NumberIsNotABoolean", R"({"bannerEnable":0,"videoEnable":"false","snsEnable":null})",
                    true, true, true, true, true, true, true, "2,6,5,16", "", 0, ""},
        SetDataCase{"NumberIsNotAText", R"({"bannerIds":5,"wallId":true,"interstitialId":12})",
                    true, true, true, true, true, true, true, "2,6,5,16", "", 0, ""},
        SetDataCase{"RootIsAnArray", R"([{"bannerEnable":false}])",
                    true, true, true, true, true, true, true, "2,6,5,16", "", 0, ""},
        SetDataCase{"SyntaxError", "{\"bannerEnable\":false,\n\"wallEnable\":fals}",
                    true, true, true, true, true, true, true, "2,6,5,16", "", 0,
                    "AdsData::setData()：syntax error at line 2 near: }"},
        SetDataCase{"Empty", "", true, true, true, true, true, true, true, "2,6,5,16", "", 0,
                    "AdsData::setData()：syntax error at line 1 near: "},
        SetDataCase{"TrailingText", R"({"wallEnable":false} and more)",
                    true, true, false, true, true, true, true, "2,6,5,16", "", 0, ""}),
    [](const ::testing::TestParamInfo<SetDataCase>& info) { return info.param.name; });

TEST_F(DataTest, AdsSaveAndLoadUnderPrefixedKeys) {
    AdsData* ads = AdsData::create();
    ads->setData(R"({"bannerEnable":false,"bannerIds":"4,5","wallId":"wall","interstitialId":"31",)"
                 R"("snsEnable":false})");
    const double stamped = ads->getUpdateTime();
    ads->saveData(false);
    EXPECT_FALSE(fileExists(dataFile()));

    kit::Dictionary* dic = BaseData::getDataDictionary();
    // Booleans and the numeric identifier are stored as text too, since loadData skips entries of
    // other types.
    const std::pair<const char*, std::string> expected[] = {
        {"adsData_bannerEnable", "0"},       {"adsData_bannerIds", "4,5"},
        {"adsData_resultBannerEnable", "1"}, {"adsData_wallEnable", "1"},
        {"adsData_wallId", "wall"},          {"adsData_interstitialEnable", "1"},
        {"adsData_interstitialId", "31"},    {"adsData_videoEnable", "1"},
        {"adsData_rewardEnable", "1"},       {"adsData_snsEnable", "0"}};
    for (const auto& e : expected) EXPECT_EQ(BaseData::toStr(dic->objectForKey(e.first), "?"), e.second) << e.first;
    const std::string time = BaseData::toStr(dic->objectForKey("adsData_updateTime"), "");
    // Guards the index below: with fewer than seven characters the unsigned subtraction would wrap
    // around.
    ASSERT_GT(time.size(), 7u);
    // For example "1700000000.123456" has 17 characters, so the dot is at index 10 with six digits
    // after it.
    EXPECT_EQ(time[time.size() - 7], '.');  // six decimals
    // The ten keys listed above plus updateTime; a further key written by saveData would show up
    // here.
    EXPECT_EQ(dic->count(), 11u);

    ads->saveData(true);
    // Forces the second object to load from the file and not from the entries the first one left
    // in memory.
    BaseData::purgeDataDictionary();
    AdsData* loaded = AdsData::create();
    loaded->loadData();
    EXPECT_FALSE(loaded->getBannerEnable());
    EXPECT_EQ(loaded->getBannerIds(), "4,5");
    EXPECT_EQ(loaded->getWallId(), "wall");
    EXPECT_EQ(loaded->getInterstitialId(), 31);
    EXPECT_FALSE(loaded->getSnsEnable());
    EXPECT_TRUE(loaded->getVideoEnable());
    // The stamp went through text with six decimals, so it can return slightly rounded and is not
    // compared exactly.
    EXPECT_NEAR(loaded->getUpdateTime(), stamped, 1e-6);
}

TEST_F(DataTest, AdsLoadKeepsFieldsWithoutATextEntry) {
    TestOsUtils::instance()->settings.ios = true;
    kit::Dictionary* dic = BaseData::getDataDictionary();
    // If the number were accepted, the wall would be switched on. Being skipped, it leaves the iOS
    // default of false, which makes the two outcomes distinguishable.
    dic->setObject(kit::Integer::create(1), "adsData_wallEnable");  // not a text
    dic->setObject(kit::String::create("no"), "adsData_videoEnable");
    dic->setObject(kit::String::create("0"), "adsData_bannerEnable");
    AdsData* ads = AdsData::create();
    ads->loadData();
    EXPECT_FALSE(ads->getWallEnable());   // the iOS default stays
    EXPECT_TRUE(ads->getVideoEnable());   // "no" is a true text
    EXPECT_FALSE(ads->getBannerEnable());
    // This key has no entry at all, and loading leaves the default in place just as for an entry
    // of the wrong type.
    EXPECT_FALSE(ads->getRewardEnable());
}

// --- AppData -------------------------------------------------------------------------------------

TEST_F(DataTest, AppDataOwnsTheAdConfiguration) {
    // The singleton outlives a test, so one left by earlier code could carry its settings into
    // this one.
    AppData::clearInstance();
    AppData* app = AppData::sharedInstance();
    EXPECT_EQ(AppData::sharedInstance(), app);
    EXPECT_EQ(app->getKeyPrefix(), "appData");
    ASSERT_NE(app->getAdsData(), nullptr);
    // A count of 1 means AppData's reference is the only one. A second would keep the ad
    // configuration alive after AppData released its own.
    EXPECT_EQ(app->getAdsData()->getReferenceCount(), 1u);

    kit::Dictionary* dic = BaseData::getDataDictionary();
    dic->setObject(kit::String::create("false"), "adsData_interstitialEnable");
    app->loadData();
    // AppData passes the load on to the AdsData it owns, which reads under its own "adsData"
    // prefix.
    EXPECT_FALSE(app->getAdsData()->getInterstitialEnable());

    kit::ScopedLogCapture log;
    app->getAdsData()->setWallId("w");
    app->saveData(false);
    EXPECT_FALSE(fileExists(dataFile()));
    // The pointer is still valid because nothing has purged the dictionary since it was fetched.
    // The unflushed save has already put the new wall id into it.
    EXPECT_EQ(BaseData::toStr(dic->objectForKey("adsData_wallId"), ""), "w");
    app->saveData(true);
    EXPECT_TRUE(fileExists(dataFile()));
    // The file is written once, by the base.
    EXPECT_EQ(linesContaining(log, "★データを保存しました。").size(), 1u);

    AppData::clearInstance();
    EXPECT_NE(AppData::sharedInstance(), nullptr);
    // Leaves no instance behind, as sharedInstance has just created a new one whose life would
    // otherwise extend past this test's pool.
    AppData::clearInstance();
}

}  // namespace
