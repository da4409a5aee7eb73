// The game manager: the save text with its marker, loading with every fallback, the progress
// rules (unlocks, ranks, leaderboards, share text, review) and the frame-loop stop/start machine.

#include "Data/ContinueInfoEntity.h"
#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "TestOsUtils.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/director.h"
#include "nodes/scene.h"
#include "nodes/transition_cross_fade.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"
#include "temp_dir.h"
#include "log_lines.h"
#include "game_fixture.h"
#include "param_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

using test_support::linesContaining;

namespace {

// Runs PLXGameManager against a real key-value store in a temporary folder and a test OS object
// that records calls, so a test can check stored text, log lines and OS calls together. The save
// tests rest on a chain: the records become one JSON text, the text plus the salt is hashed into a
// marker, and loading applies the text when the marker matches. The fixture builds a new manager
// per test and drops the store afterwards, because the store, the OS object and the director are
// shared across tests. Rules with many boundaries are table-driven: a struct holds one row, one
// test body checks it, and the rows follow the body.
const char* const kFreshText =
    R"({"":{"isExplain":false,"isOver100m":false,"isOver500m":false,"isReview":false,"isSnsPosted":false,"isSound":true,"isUpdate1_3_0":false},"cn_":{},"hard_":{"highScore":0.000000,"maxCombo":0.000000,"playCount":0.000000,"submitedScore":0.000000,"totalScore":0.000000},"normal_":{"highScore":0.000000,"maxCombo":0.000000,"playCount":0.000000,"submitedScore":0.000000,"totalScore":0.000000},"time100m_":{"highScore":0.000000,"maxCombo":0.000000,"playCount":0.000000,"submitedScore":0.000000,"totalScore":0.000000}})";

// The full-width punctuation is part of these strings. The load table compares whole log lines, so
// a change of wording or width in the manager breaks those rows.
const char* const kInitialStateLog = "loadDataWithJsonString()：データが初期状態の可能性があります。";
const char* const kTamperLog = "loadDataWithJsonString()：データが改ざんされている可能性があります。";
const char* const kSavedLog = "データが保存されました。";

// Texts of the test language file (fixtures/texts/localized_en).
class TextsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Unlock messages and share texts are compared word for word, so the language file must
        // come from the fixtures and not from the app's own resources.
        kit::FileUtils::getInstance()->setResourceRoot(std::string(SKYHOP_TEST_SOURCE_DIR) + "/fixtures/texts");
    }
};
// The call at namespace scope registers the environment before the tests start. The googletest
// library owns the object and deletes it, so nothing here may free it. The variable exists just to
// have the call run.
const auto* const kTexts = ::testing::AddGlobalTestEnvironment(new TextsEnvironment());

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is set before the test first asks for the store, so entries land in this
        // test's own directory. The OS object is shared, and its reset keeps calls recorded by an
        // earlier test out of this test's counts.
        test_support::useWritableFolder(dir.path());
        os()->reset();
        manager = std::make_unique<PLXGameManager>();
    }
    void TearDown() override {
        manager.reset();
        // The store is a singleton that would outlive the test. Without the purge, the next test
        // would find this test's entries still in memory although its folder is new.
        kit::UserDefault::purge();
    }

    static TestOsUtils* os() { return TestOsUtils::instance(); }
    static kit::UserDefault* store() { return kit::UserDefault::getInstance(); }

    // Puts text and its proper marker in the store.
    void storeSigned(const std::string& text) {
        // The marker covers the text followed by the salt, in that order. Both entries stay in the
        // current store instance, so a plain loadData() sees them without a flush.
        store()->setStringForKey("app_data", text);
        store()->setStringForKey("hash_app_data", manager->getHashString(text + SKYHOP_SAVE_SALT));
    }

    // A manager that reads the store as a fresh process would.
    std::unique_ptr<PLXGameManager> reloaded() {
        // Dropping the instance forces the next access to read the file. Values that saveData()
        // left only in memory would be missing, which makes this a test of the flush as well as of
        // the parsing.
        kit::UserDefault::purge();
        auto m = std::make_unique<PLXGameManager>();
        m->loadData();
        return m;
    }

    // Members are destroyed in reverse order of declaration, so the pool goes last, after the
    // manager and the temporary folder.
    kit::AutoreleasePool pool;
    test_support::TempDir dir;
    std::unique_ptr<PLXGameManager> manager;
};

// --- identity ------------------------------------------------------------------------------------

TEST_F(GameManagerTest, RecordsHaveTheirIdentities) {
    struct Row {
        PLXInfoBaseEntity* et;
        const char* prefix;
        const char* unit;
        int fixedPoint;
    };
    // fixedPoint is the number of decimals used when a score is shown or sent: with 2, 123.456
    // becomes 123.45, and with 3, 21.9876 becomes 21.987.
    const Row rows[] = {{manager->commonEt, "", "", 0},
                        {manager->normalScoreEt, "normal_", "m", 2},
                        {manager->hardScoreEt, "hard_", "m", 2},
                        {manager->timeScoreEt, "time100m_", "sec", 3},
                        {manager->continueEt, "cn_", "", 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(r.et->prefix, r.prefix);
        EXPECT_EQ(r.et->unit, r.unit) << r.prefix;
        EXPECT_EQ(r.et->fixedPoint, r.fixedPoint) << r.prefix;
    }
    EXPECT_EQ(manager->normalScoreEt->order, 1);
    EXPECT_EQ(manager->hardScoreEt->order, 1);
    EXPECT_EQ(manager->timeScoreEt->order, 0);
    EXPECT_EQ(manager->activeMode, kGameModeNormal);
    EXPECT_EQ(manager->controlType, kControlTypeNone);
    EXPECT_TRUE(manager->isAnimation);
    EXPECT_EQ(manager->getContinueEt(), manager->continueEt);
}

TEST_F(GameManagerTest, SharedInstanceIsTheMainManagersOne) {
    EXPECT_EQ(PLXMainManager::getGameManager(), PLXGameManager::sharedInstance());
    // Two calls must give the same object. The other tests use their own manager, so their changes
    // do not reach this shared one.
    EXPECT_EQ(PLXGameManager::sharedInstance(), PLXGameManager::sharedInstance());
}

TEST_F(GameManagerTest, ScoreRecordsByMode) {
    EXPECT_EQ(manager->getScoreEt(kGameModeNormal), manager->normalScoreEt);
    EXPECT_EQ(manager->getScoreEt(kGameModeHard), manager->hardScoreEt);
    EXPECT_EQ(manager->getScoreEt(kGameModeTime100m), manager->timeScoreEt);
    // kGameModeAll is a valid mode but names no single record, and 4 lies just past the last mode.
    // Both give null, so a caller that may pass them has to check the result.
    EXPECT_EQ(manager->getScoreEt(kGameModeAll), nullptr);
    EXPECT_EQ(manager->getScoreEt(static_cast<GameMode>(4)), nullptr);
    manager->activeMode = kGameModeTime100m;
    EXPECT_EQ(manager->getActiveScoreEt(), manager->timeScoreEt);
}

TEST_F(GameManagerTest, TotalsIgnoreTheTimeAttackButPlayCountsDoNot) {
    manager->normalScoreEt->updateScore(100);
    manager->hardScoreEt->updateScore(50.5);
    // 25 seconds cannot be added to metres, so the total is 100 + 50.5 = 150.5. The play count
    // does include this mode, and a run that scored 0 counts too: 1 + 1 + 2 = 4.
    manager->timeScoreEt->updateScore(25);
    manager->timeScoreEt->updateScore(0);
    EXPECT_DOUBLE_EQ(manager->getTotalScore(), 150.5);
    EXPECT_EQ(manager->getPlayCount(), 4);
}

// --- marker --------------------------------------------------------------------------------------

TEST_F(GameManagerTest, MarkerIsTheFnv1aDigestInLowercaseHex) {
    // Published FNV-1a 64 test vectors.
    EXPECT_EQ(manager->getHashString(""), "cbf29ce484222325");
    // One round of the hash: the byte 0x61 is XORed into the start value, and the product with the
    // prime wraps at 64 bits. Other tests take their expected markers from getHashString() itself,
    // so just these fixed values would show a changed algorithm. Such a change would also make
    // existing saves fail their marker check.
    EXPECT_EQ(manager->getHashString("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(manager->getHashString("foobar"), "85944171f73967e8");
    // Every byte counts.
    EXPECT_NE(manager->getHashString(std::string(kFreshText) + SKYHOP_SAVE_SALT),
              manager->getHashString(std::string(kFreshText) + "x"));
}

TEST_F(GameManagerTest, SaltIsTheBuildSettingOfSixteenCharacters) {
    // The tests sign with the macro while the manager uses its own constant. If the two differed,
    // the signed texts in this suite would be refused. EXPECT_STREQ compares the characters, not
    // the pointers.
    EXPECT_STREQ(PLXGameManager::kSaveSalt, SKYHOP_SAVE_SALT);
    EXPECT_EQ(std::string(PLXGameManager::kSaveSalt).size(), 16u);
}

// --- save ----------------------------------------------------------------------------------------

TEST_F(GameManagerTest, FreshInstallWritesTheExactText) {
    kit::ScopedLogCapture log;
    manager->saveData();
    const std::string text = store()->getStringForKey("app_data");
    // The comparison is byte for byte: records and members in alphabetical order, numbers with six
    // decimals, no white space. The continue record is written as an empty object.
    EXPECT_EQ(text, kFreshText);
    const std::string marker = store()->getStringForKey("hash_app_data");
    EXPECT_EQ(marker, manager->getHashString(text + SKYHOP_SAVE_SALT));
    // A 64-bit value needs 16 hex digits, so a small value has to be padded with leading zeros to
    // keep this length.
    EXPECT_EQ(marker.size(), 16u);
    EXPECT_EQ(marker.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(linesContaining(log, kSavedLog).size(), 1u);

    // Flushed: a new store instance reads both entries from the file.
    kit::UserDefault::purge();
    EXPECT_EQ(store()->getStringForKey("app_data"), kFreshText);
    EXPECT_EQ(store()->getStringForKey("hash_app_data"), marker);
}

TEST_F(GameManagerTest, SavedTextChangesWithTheRecordsAndSoDoesTheMarker) {
    manager->saveData();
    const std::string firstMarker = store()->getStringForKey("hash_app_data");
    // One call updates three fields: from an empty record, 19.5 becomes the high score and the
    // total, and the play count goes to 1. maxCombo is not touched by it and is set separately.
    manager->normalScoreEt->updateScore(19.5);
    manager->normalScoreEt->maxCombo = 5;
    manager->commonEt->isSound = false;
    manager->saveData();
    const std::string text = store()->getStringForKey("app_data");
    // The two literals join into one string, so the search needs the whole record in one piece: an
    // extra member or another order inside it would fail.
    EXPECT_NE(text.find(R"("normal_":{"highScore":19.500000,"maxCombo":5.000000,"playCount":1.000000,)"
                        R"("submitedScore":0.000000,"totalScore":19.500000})"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("isSound":false)"), std::string::npos);
    EXPECT_NE(store()->getStringForKey("hash_app_data"), firstMarker);
}

TEST_F(GameManagerTest, SaveAndLoadRoundTrip) {
    manager->commonEt->isSound = false;
    manager->commonEt->isExplain = true;
    manager->commonEt->isSnsPosted = true;
    manager->commonEt->isReview = true;
    manager->commonEt->isOver100m = true;
    manager->commonEt->isOver500m = true;
    manager->commonEt->isUpdate1_3_0 = true;
    manager->commonEt->isHowtoBeforePlay = true;
    // The text holds six decimals, so 123.456 comes back equal. A score with more decimals would
    // return rounded, and the comparisons after loading would no longer hold.
    manager->normalScoreEt->updateScore(123.456);
    manager->normalScoreEt->updateSubmittedScore(123.456);
    manager->hardScoreEt->updateScore(42.25);
    manager->hardScoreEt->maxCombo = 9;
    manager->timeScoreEt->updateScore(21.125);
    // The continue record is saved without members. After loading, the new manager therefore
    // reports the count that a new record starts with, whatever was run here.
    manager->continueEt->runContinue();
    manager->activeMode = kGameModeHard;
    manager->saveData();

    auto m = reloaded();
    EXPECT_FALSE(m->commonEt->isSound);
    EXPECT_TRUE(m->commonEt->isExplain);
    EXPECT_TRUE(m->commonEt->isSnsPosted);
    EXPECT_TRUE(m->commonEt->isReview);
    EXPECT_TRUE(m->commonEt->isOver100m);
    EXPECT_TRUE(m->commonEt->isOver500m);
    EXPECT_TRUE(m->commonEt->isUpdate1_3_0);
    EXPECT_FALSE(m->commonEt->isHowtoBeforePlay);  // not saved
    EXPECT_EQ(m->normalScoreEt->playCount, 1);
    EXPECT_DOUBLE_EQ(m->normalScoreEt->highScore, 123.456);
    EXPECT_DOUBLE_EQ(m->normalScoreEt->totalScore, 123.456);
    EXPECT_DOUBLE_EQ(m->normalScoreEt->submittedScore, 123.456);
    EXPECT_EQ(m->normalScoreEt->lastScore, 0);  // not saved
    EXPECT_DOUBLE_EQ(m->hardScoreEt->highScore, 42.25);
    EXPECT_EQ(m->hardScoreEt->maxCombo, 9);
    EXPECT_DOUBLE_EQ(m->timeScoreEt->highScore, 21.125);
    EXPECT_EQ(m->continueEt->getContinueCnt(), 1);  // never restored
    EXPECT_EQ(m->activeMode, kGameModeNormal);      // never saved
}

TEST_F(GameManagerTest, ASaveThatCannotReachTheFileIsNotReportedSaved) {
    // The writable folder lies under a plain file: the store cannot write its file.
    test_support::writeFile(dir.path() + "plain", "x");
    // A plain file cannot contain a folder, so the write fails on any platform without changing
    // permissions. The saved message must then be absent, and FileUtils must have logged its own
    // failure.
    test_support::useWritableFolder(dir.path() + "plain/sub");
    kit::ScopedLogCapture log;
    manager->saveData();
    EXPECT_TRUE(linesContaining(log, kSavedLog).empty());
    EXPECT_FALSE(linesContaining(log, "FileUtils:").empty());
    // The records stay in the store's memory for a later save.
    EXPECT_EQ(store()->getStringForKey("app_data"), kFreshText);
}

// --- load ----------------------------------------------------------------------------------------

enum class Marker { Proper, Empty, OfOtherText, UpperCase, OneDigitLonger, OneDigitShorter };

// One stored pair of text and marker, with the result of loading it. An expected log line has to
// match completely and be the only line logged.
struct LoadCase {
    const char* name;
    const char* text;
    Marker marker;
    const char* expectedLog;  // "" when nothing is logged
    bool normalLoaded;        // "normal_" highScore 12.5 applied
};

class GameManagerLoadTest : public GameManagerTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(GameManagerLoadTest, AppliesOnlyAnIntactText) {
    const LoadCase& c = GetParam();
    const std::string text = c.text;
    std::string marker;
    // The variants differ from the right marker in one respect each. A digest of other text has
    // the right form but the wrong value. Upper case shows that the comparison is case-sensitive.
    // The longer and shorter forms would pass a check that compares just the common part of the
    // two strings.
    switch (c.marker) {
    case Marker::Proper: marker = manager->getHashString(text + SKYHOP_SAVE_SALT); break;
    case Marker::Empty: break;
    case Marker::OfOtherText: marker = manager->getHashString(text + "0" + SKYHOP_SAVE_SALT); break;
    case Marker::UpperCase:
        marker = manager->getHashString(text + SKYHOP_SAVE_SALT);
        // std::toupper is undefined for negative values other than EOF, and plain char may be
        // signed, hence the cast to unsigned char first.
        for (char& ch : marker) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        break;
    case Marker::OneDigitLonger: marker = manager->getHashString(text + SKYHOP_SAVE_SALT) + "0"; break;
    case Marker::OneDigitShorter: marker = manager->getHashString(text + SKYHOP_SAVE_SALT).substr(1); break;
    }
    store()->setStringForKey("app_data", text);
    store()->setStringForKey("hash_app_data", marker);

    // Capturing starts after the entries are stored, so the lines counted below come from
    // loadData() alone.
    kit::ScopedLogCapture log;
    manager->loadData();
    if (std::string(c.expectedLog).empty()) {
        // The message after << is evaluated only when the expectation fails, so index 0 is not
        // read while the list is empty.
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    } else {
        // ASSERT leaves the test body on a mismatch. With EXPECT, the next line would index into a
        // list that may be empty.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], c.expectedLog);
    }
    EXPECT_EQ(manager->normalScoreEt->highScore, c.normalLoaded ? 12.5 : 0.0);
}

// 12.5 has an exact binary form, so the result can be compared with EXPECT_EQ. The damaged texts
// below are variations of this one.
const char* const kGood = R"({"normal_":{"highScore":12.5}})";

INSTANTIATE_TEST_SUITE_P(
    Cases, GameManagerLoadTest,
    ::testing::Values(
        LoadCase{"Intact", kGood, Marker::Proper, "", true},
        LoadCase{"EmptyTextAndMarker", "", Marker::Empty, kInitialStateLog, false},
        LoadCase{"TextWithoutMarker", kGood, Marker::Empty, kInitialStateLog, false},
        LoadCase{"MarkerWithoutText", "", Marker::Proper, kInitialStateLog, false},
        LoadCase{"Tampered", kGood, Marker::OfOtherText, kTamperLog, false},
        LoadCase{"MarkerInOtherCase", kGood, Marker::UpperCase, kTamperLog, false},
        LoadCase{"MarkerWithADigitMore", kGood, Marker::OneDigitLonger, kTamperLog, false},
        LoadCase{"MarkerWithADigitLess", kGood, Marker::OneDigitShorter, kTamperLog, false},
        LoadCase{"Broken", "{\"normal_\":{\"highScore\":12.5}", Marker::Proper,
                 "PLXGameManager::loadData()：syntax error at line 1 near: ", false},
        LoadCase{"BrokenOnSecondLine", "{\"normal_\":\n{\"highScore\":1x2.5}}\tz\n{}", Marker::Proper,
                 "PLXGameManager::loadData()：syntax error at line 2 near: x2.5}}z", false},
        LoadCase{"NumberBeyondADouble", R"({"normal_":{"highScore":1e999}})", Marker::Proper,
                 "PLXGameManager::loadData()：syntax error at line 1 near: }}", false},
        LoadCase{"RootIsAnArray", R"([{"normal_":{"highScore":12.5}}])", Marker::Proper, "", false},
        LoadCase{"RootIsANumber", "12.5", Marker::Proper, "", false},
        LoadCase{"TrailingGarbage", R"({"normal_":{"highScore":12.5}}garbage{)", Marker::Proper, "", true},
        LoadCase{"LeadingWhiteSpace", " \n\t{\"normal_\":{\"highScore\":12.5}}", Marker::Proper, "", true}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST_F(GameManagerTest, RefusedTextsLeaveEveryRecordAtItsDefaults) {
    const std::string text = R"({"":{"isSound":false},"normal_":{"playCount":3},"time100m_":{"highScore":20}})";
    store()->setStringForKey("app_data", text);
    // This marker has the right length and digits but does not belong to the text. The three
    // checks below cover a flag, a count and a score, so a partial load would be noticed.
    store()->setStringForKey("hash_app_data", "0000000000000000");
    manager->loadData();
    EXPECT_TRUE(manager->commonEt->isSound);
    EXPECT_EQ(manager->normalScoreEt->playCount, 0);
    EXPECT_EQ(manager->timeScoreEt->highScore, 0);

    // The next save replaces the refused text with the default-based records.
    manager->saveData();
    EXPECT_EQ(store()->getStringForKey("app_data"), kFreshText);
}

TEST_F(GameManagerTest, WrongTypedRecordIsSkippedWhileTheOthersLoad) {
    for (const char* normal : {"[1,2]", "7", "null", "\"x\"", "true"}) {
        // A new manager per round is needed: values loaded in the round before would otherwise
        // hide a record that failed to load in this one.
        auto m = std::make_unique<PLXGameManager>();
        // 3 differs from the default of 0, so the check tells a skipped record from one that was
        // reset.
        m->normalScoreEt->highScore = 3;
        storeSigned(std::string(R"({"":{"isSound":false},"hard_":{"highScore":8},"normal_":)") + normal +
                    R"(,"time100m_":{"highScore":20.5}})");
        kit::ScopedLogCapture log;
        m->loadData();
        EXPECT_TRUE(log.lines().empty()) << normal;
        EXPECT_EQ(m->normalScoreEt->highScore, 3) << normal;
        EXPECT_EQ(m->hardScoreEt->highScore, 8) << normal;
        EXPECT_EQ(m->timeScoreEt->highScore, 20.5) << normal;
        EXPECT_FALSE(m->commonEt->isSound) << normal;
    }
}

TEST_F(GameManagerTest, WrongTypedMembersAreSkippedFieldByField) {
    // No conversion takes place: 0 is not false, "true" is not true and "12" is not 12. A member
    // of the wrong type keeps its current value, while its neighbours isExplain and playCount are
    // still applied.
    storeSigned(R"({"":{"isSound":0,"isExplain":true,"isReview":"true"},)"
                R"("normal_":{"highScore":"12","playCount":4,"totalScore":null,"maxCombo":[1]}})");
    manager->commonEt->isReview = false;
    manager->normalScoreEt->highScore = 1;
    // Starting from 2 shows that null leaves the field alone instead of setting it to 0.
    manager->normalScoreEt->totalScore = 2;
    manager->loadData();
    EXPECT_TRUE(manager->commonEt->isSound);
    EXPECT_TRUE(manager->commonEt->isExplain);
    EXPECT_FALSE(manager->commonEt->isReview);
    EXPECT_EQ(manager->normalScoreEt->highScore, 1);
    EXPECT_EQ(manager->normalScoreEt->playCount, 4);
    EXPECT_EQ(manager->normalScoreEt->totalScore, 2);
    EXPECT_EQ(manager->normalScoreEt->maxCombo, 0);
}

TEST_F(GameManagerTest, IntegerFieldsRoundHalvesAwayFromZero) {
    // The halves separate the rounding rules. Truncation would give 2 and -2, rounding to even
    // would give 2 and -2, and adding 0.5 before taking the floor would give 3 and -2. Only
    // rounding away from zero gives 3 and -3.
    storeSigned(R"({"hard_":{"playCount":-2.5,"maxCombo":-2.5},"normal_":{"playCount":2.5,"maxCombo":2.5}})");
    manager->loadData();
    EXPECT_EQ(manager->normalScoreEt->playCount, 3);
    EXPECT_EQ(manager->normalScoreEt->maxCombo, 3);
    EXPECT_EQ(manager->hardScoreEt->playCount, -3);
    EXPECT_EQ(manager->hardScoreEt->maxCombo, -3);
}

TEST_F(GameManagerTest, UnknownMembersAreIgnoredAndNotWrittenBack) {
    storeSigned(R"({"":{"isSound":false,"extraFlag":true},"extra_":{"a":1},)"
                R"("normal_":{"highScore":50,"comboBest":3}})");
    manager->loadData();
    EXPECT_FALSE(manager->commonEt->isSound);
    EXPECT_EQ(manager->normalScoreEt->highScore, 50);
    manager->saveData();
    const std::string text = store()->getStringForKey("app_data");
    // The search for "extra" covers both the unknown flag and the unknown record. Saving writes
    // from the records, not from the loaded text, so unknown members disappear with the next save.
    EXPECT_EQ(text.find("extra"), std::string::npos) << text;
    EXPECT_EQ(text.find("comboBest"), std::string::npos) << text;
}

TEST_F(GameManagerTest, MissingRecordsKeepTheirValues) {
    storeSigned(R"({"time100m_":{"highScore":22}})");
    // Loading merges into the live records: it does not reset them first. Calling loadData() on a
    // used manager therefore keeps values the text does not mention.
    manager->normalScoreEt->highScore = 7;
    manager->commonEt->isExplain = true;
    manager->loadData();
    EXPECT_EQ(manager->normalScoreEt->highScore, 7);
    EXPECT_TRUE(manager->commonEt->isExplain);
    EXPECT_EQ(manager->timeScoreEt->highScore, 22);
}

// --- unlocks -------------------------------------------------------------------------------------

struct UnlockCase {
    const char* name;
    double best;
    bool over100m, over500m;  // before
    // True when the call set at least one flag that was not set before. Flags that were already
    // set do not count, so a best of 1200 with both unlocked gives false.
    bool result;
    std::vector<std::string> dialogs;  // messages, in order
};

class UnlockTest : public GameManagerTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockTest, UnlocksByTheNormalBest) {
    const UnlockCase& c = GetParam();
    manager->normalScoreEt->highScore = c.best;
    manager->commonEt->isOver100m = c.over100m;
    manager->commonEt->isOver500m = c.over500m;
    EXPECT_EQ(manager->updateOverScore(), c.result);
    // A flag that is set stays set, and the thresholds are inclusive: 99.99 leaves the first flag
    // off, 100 sets it.
    EXPECT_EQ(manager->commonEt->isOver100m, c.over100m || c.best >= 100);
    EXPECT_EQ(manager->commonEt->isOver500m, c.over500m || c.best >= 500);

    std::vector<std::string> shown;
    for (const auto& call : os()->callsNamed("showDialog")) {
        // The one-button form: empty title, empty yes label, the OK text as no label, tag 0.
        EXPECT_EQ(call.args[0], "");
        EXPECT_EQ(call.args[2], "");
        EXPECT_EQ(call.args[3], "OK");
        EXPECT_EQ(call.args[4], "0");
        shown.push_back(call.args[1]);
    }
    EXPECT_EQ(shown, c.dialogs);
    // One dialog is recorded under both names, since the one-button call ends in the general one.
    // Equal counts show that none was opened with two buttons.
    EXPECT_EQ(os()->callsNamed("showDialog1").size(), c.dialogs.size());
}

// The two thresholds are checked independently in one call. A first best of 600 therefore sets
// both flags and shows both messages, time attack first.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnlockTest,
    ::testing::Values(UnlockCase{"Below100", 99.99, false, false, false, {}},
                      UnlockCase{"Exactly100", 100, false, false, true, {"Time attack unlocked"}},
                      UnlockCase{"Exactly500After100", 500, true, false, true, {"Hard mode unlocked"}},
                      UnlockCase{"Below500After100", 499.99, true, false, false, {}},
                      UnlockCase{"BothAtOnce", 600, false, false, true,
                                 {"Time attack unlocked", "Hard mode unlocked"}},
                      UnlockCase{"AlreadyUnlocked", 1200, true, true, false, {}}),
    [](const ::testing::TestParamInfo<UnlockCase>& info) { return info.param.name; });

TEST_F(GameManagerTest, OnlyTheNormalBestUnlocks) {
    manager->hardScoreEt->highScore = 900;
    // This 600 is a time in seconds. Read as metres, it would pass both thresholds.
    manager->timeScoreEt->highScore = 600;
    EXPECT_FALSE(manager->updateOverScore());
    EXPECT_FALSE(manager->commonEt->isOver100m);
    EXPECT_FALSE(manager->commonEt->isOver500m);
    EXPECT_TRUE(os()->calls().empty());
}

// --- ranks ---------------------------------------------------------------------------------------

struct RankCase {
    GameMode mode;
    double score;
    int rank;
};

class RankTest : public GameManagerTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(RankTest, FirstMatchingRowWins) {
    const RankCase& c = GetParam();
    EXPECT_EQ(manager->getRank(c.mode, c.score), c.rank) << c.mode << " " << c.score;
    // The same expectation is checked a second time through the active mode, which also covers the
    // mode values that have no record.
    manager->activeMode = c.mode;
    EXPECT_EQ(manager->getRankByActiveMode(c.score), c.rank);
}

// Every ordered comparison with NaN is false, so no threshold row matches and the score falls
// through to the last rank, 8, whichever way a table compares.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A rank row by its mode and score, e.g. normal_999_99.
std::string rankName(const ::testing::TestParamInfo<RankCase>& info) {
    const char* modes[] = {"all", "normal", "hard", "time"};
    const int mode = int(info.param.mode);
    // The range check protects the array, because the table also contains the modes 4 and -1.
    // Those get names such as mode4.
    const std::string name = mode >= 0 && mode < 4 ? modes[mode] : "mode" + std::to_string(mode);
    char score[32];
    // %g prints up to six significant digits without trailing zeros, so 999.99 and 1000 stay
    // distinct. Test names within a suite must be unique, so two scores that print alike would
    // clash.
    std::snprintf(score, sizeof score, "%g", info.param.score);
    return test_support::testName(name + "_" + score);
}

// For metres, more is better and the limits are inclusive: 900 is rank 2 and 899.99 is rank 3.
// Pairs of values around a limit catch a comparison that is off by the equal case. Zero and
// negative scores fall to rank 8.
INSTANTIATE_TEST_SUITE_P(
    Metres, RankTest,
    ::testing::Values(RankCase{kGameModeNormal, 1000, 1}, RankCase{kGameModeNormal, 999.99, 2},
                      RankCase{kGameModeNormal, 900, 2}, RankCase{kGameModeNormal, 899.99, 3},
                      RankCase{kGameModeNormal, 700, 3}, RankCase{kGameModeNormal, 699.99, 4},
                      RankCase{kGameModeNormal, 500, 4}, RankCase{kGameModeNormal, 499.99, 5},
                      RankCase{kGameModeNormal, 400, 5}, RankCase{kGameModeNormal, 399.99, 6},
                      RankCase{kGameModeNormal, 300, 6}, RankCase{kGameModeNormal, 299.99, 7},
                      RankCase{kGameModeNormal, 100, 7}, RankCase{kGameModeNormal, 99.99, 8},
                      RankCase{kGameModeNormal, 0, 8}, RankCase{kGameModeNormal, -5, 8},
                      RankCase{kGameModeHard, 1000, 1}, RankCase{kGameModeHard, 100, 7},
                      RankCase{kGameModeHard, 99.99, 8}, RankCase{kGameModeNormal, kNaN, 8},
                      RankCase{kGameModeHard, kNaN, 8}),
    rankName);

// For seconds, less is better and the limits are exclusive: 18.999 is rank 1, while exactly 19 is
// already rank 2. A time of 0 is below the first limit and gets rank 1, so the method does not
// treat it as unplayed.
INSTANTIATE_TEST_SUITE_P(
    Seconds, RankTest,
    ::testing::Values(RankCase{kGameModeTime100m, 18.999, 1}, RankCase{kGameModeTime100m, 19, 2},
                      RankCase{kGameModeTime100m, 19.499, 2}, RankCase{kGameModeTime100m, 19.5, 3},
                      RankCase{kGameModeTime100m, 19.999, 3}, RankCase{kGameModeTime100m, 20, 4},
                      RankCase{kGameModeTime100m, 20.999, 4}, RankCase{kGameModeTime100m, 21, 5},
                      RankCase{kGameModeTime100m, 22.999, 5}, RankCase{kGameModeTime100m, 23, 6},
                      RankCase{kGameModeTime100m, 24.999, 6}, RankCase{kGameModeTime100m, 25, 7},
                      RankCase{kGameModeTime100m, 29.99, 7}, RankCase{kGameModeTime100m, 30, 8},
                      RankCase{kGameModeTime100m, 0, 1}, RankCase{kGameModeTime100m, kNaN, 8}),
    rankName);

// Rank 0 means that the mode has no rank table. It lies outside the range 1 to 8, so it cannot be
// confused with a real rank.
INSTANTIATE_TEST_SUITE_P(OtherModes, RankTest,
                         ::testing::Values(RankCase{kGameModeAll, 1000, 0},
                                           RankCase{static_cast<GameMode>(4), 10, 0},
                                           RankCase{static_cast<GameMode>(-1), 10, 0}),
    rankName);

// --- leaderboards --------------------------------------------------------------------------------

struct SubmitCase {
    const char* name;
    GameMode mode;
    double normal, hard, time;  // bests
    // Totals are set apart from the bests, so a row can have a best of 0 and still a total to
    // send.
    double normalTotal, hardTotal;
    std::vector<std::string> calls;
};

class SubmitRankTest : public GameManagerTest, public ::testing::WithParamInterface<SubmitCase> {};

TEST_P(SubmitRankTest, SendsBestsInOrderThenTheTotal) {
    const SubmitCase& c = GetParam();
    manager->normalScoreEt->highScore = c.normal;
    manager->hardScoreEt->highScore = c.hard;
    manager->timeScoreEt->highScore = c.time;
    manager->normalScoreEt->totalScore = c.normalTotal;
    manager->hardScoreEt->totalScore = c.hardTotal;
    manager->submitRankData(c.mode);
    // Comparing the complete list checks the order and also that nothing else was sent.
    EXPECT_EQ(os()->callTexts(), c.calls);
}

// Values are cut, not rounded, to the record's decimals: 123.456 is sent as 123.45, and 45.6 is
// padded to 45.60.
const char* const kScore = "submitRankData(jp.qeld.skyHop.score, 123.45, 2)";
const char* const kHard = "submitRankData(jp.qeld.skyHop.scoreHard, 45.60, 2)";
const char* const kTime = "submitRankData(jp.qeld.skyHop.timeAttack100m, 21.987, 3)";
// The total adds the normal and hard totals: 200.1 + 100.199 = 300.299, cut to 300.29. Rounding
// would give 300.30.
const char* const kTotal = "submitRankData(jp.qeld.skyHop.totalScore, 300.29, 2)";

// With kGameModeAll the time score goes out before the hard score. A best of 0 is skipped, and so
// is a total of 0. The total does not depend on the mode: even the unknown mode 7 sends it, and
// nothing else.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubmitRankTest,
    ::testing::Values(
        SubmitCase{"All", kGameModeAll, 123.456, 45.6, 21.9876, 200.1, 100.199, {kScore, kTime, kHard, kTotal}},
        SubmitCase{"Normal", kGameModeNormal, 123.456, 45.6, 21.9876, 200.1, 100.199, {kScore, kTotal}},
        SubmitCase{"Hard", kGameModeHard, 123.456, 45.6, 21.9876, 200.1, 100.199, {kHard, kTotal}},
        SubmitCase{"Time", kGameModeTime100m, 123.456, 45.6, 21.9876, 200.1, 100.199, {kTime, kTotal}},
        SubmitCase{"HardWithoutBest", kGameModeHard, 123.456, 0, 21.9876, 200.1, 100.199, {kTotal}},
        SubmitCase{"AllWithoutHard", kGameModeAll, 123.456, 0, 21.9876, 200.1, 100.199, {kScore, kTime, kTotal}},
        SubmitCase{"NothingPlayed", kGameModeAll, 0, 0, 0, 0, 0, {}},
        SubmitCase{"OtherMode", static_cast<GameMode>(7), 123.456, 45.6, 21.9876, 200.1, 100.199, {kTotal}}),
    [](const ::testing::TestParamInfo<SubmitCase>& info) { return info.param.name; });

// --- share text ----------------------------------------------------------------------------------

struct ShareCase {
    const char* name;
    GameMode mode;
    double lastScore;
    bool withScore, withHash, ios;
    std::string expected;
};

class ShareTextTest : public GameManagerTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareTextTest, AssemblesInOrder) {
    const ShareCase& c = GetParam();
    manager->activeMode = c.mode;
    // kGameModeAll has no record, so the pointer is null in that row and there is no last score to
    // set.
    if (PLXScoreInfoEntity* et = manager->getActiveScoreEt()) et->lastScore = c.lastScore;
    // This setting decides which platform label and link the text gets. It is written for each
    // row, so rows do not depend on each other.
    os()->settings.ios = c.ios;
    EXPECT_EQ(manager->getScoreComment(c.withScore, c.withHash), c.expected);
}

// The links come from the manager's constants, so changing a link needs no edit here. The leading
// space and the bracketed label are fixed by the test.
const std::string kAndroid = std::string(" [Android]") + PLXGameManager::kShareLinkAndroid;
const std::string kIos = std::string(" [iOS]") + PLXGameManager::kShareLinkIos;

// The score is cut like the leaderboard values: 45.678 shows as 45.67. A score of zero or below
// shows three hyphens but keeps its unit. Without the score, the mode name and "reached!" are
// dropped too. The text ends with a space, with or without the hash tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareTextTest,
    ::testing::Values(
        ShareCase{"NormalFull", kGameModeNormal, 123.456, true, true, false,
                  "SkyHopNormal: 123.45m reached!" + kAndroid + " #skyhop "},
        ShareCase{"HardNoHash", kGameModeHard, 45.678, true, false, false,
                  "SkyHopHard: 45.67m reached!" + kAndroid + " "},
        ShareCase{"TimeOnIos", kGameModeTime100m, 21.9876, true, true, true,
                  "SkyHopTime 100m: 21.987sec reached!" + kIos + " #skyhop "},
        ShareCase{"ZeroScoreShowsHyphens", kGameModeNormal, 0, true, false, false,
                  "SkyHopNormal: ---m reached!" + kAndroid + " "},
        ShareCase{"NegativeScoreShowsHyphens", kGameModeTime100m, -1, true, false, false,
                  "SkyHopTime 100m: ---sec reached!" + kAndroid + " "},
        ShareCase{"WithoutScore", kGameModeNormal, 123.456, false, true, false, "SkyHop" + kAndroid + " #skyhop "},
        ShareCase{"TitleOnly", kGameModeHard, 1, false, false, false, "SkyHop" + kAndroid + " "},
        ShareCase{"NoModeNoRecord", kGameModeAll, 0, true, false, false, "SkyHop reached!" + kAndroid + " "}),
    [](const ::testing::TestParamInfo<ShareCase>& info) { return info.param.name; });

// --- review --------------------------------------------------------------------------------------

TEST_F(GameManagerTest, ReviewIsAskedOnceFromTwentyPlays) {
    // 10 + 5 + 4 = 19 plays, one short of the limit. One more time attack brings the sum to 20, so
    // this mode counts here as well.
    manager->normalScoreEt->playCount = 10;
    manager->hardScoreEt->playCount = 5;
    manager->timeScoreEt->playCount = 4;
    EXPECT_FALSE(manager->updateReview());
    EXPECT_FALSE(manager->commonEt->isReview);
    EXPECT_TRUE(os()->callsNamed("showReviewView").empty());

    manager->timeScoreEt->playCount = 5;
    kit::ScopedLogCapture log;
    EXPECT_TRUE(manager->updateReview());
    EXPECT_TRUE(manager->commonEt->isReview);
    EXPECT_EQ(os()->callTexts(), std::vector<std::string>{"showReviewView()"});
    // Saved before the view opens.
    EXPECT_EQ(linesContaining(log, kSavedLog).size(), 1u);
    // Finding the flag in the stored text shows that it was set before saving. In the opposite
    // order, the next start could ask again.
    EXPECT_NE(store()->getStringForKey("app_data").find(R"("isReview":true)"), std::string::npos);

    // The play count is still 20, so it is the flag that blocks the second request.
    EXPECT_FALSE(manager->updateReview());
    EXPECT_EQ(os()->callsNamed("showReviewView").size(), 1u);
}

TEST_F(GameManagerTest, ViewsGoToTheHost) {
    manager->showRankView();
    manager->showReviewView();
    // The extra parentheses are needed: the preprocessor would otherwise split the macro argument
    // at the comma between the braces.
    EXPECT_EQ(os()->callTexts(), (std::vector<std::string>{"showRankView()", "showReviewView()"}));
}

// --- frame loop ----------------------------------------------------------------------------------

enum class Op { Stop, Start };

// One call and the state expected after it. The steps of a case run on the same manager, so each
// starts from the state the previous one left.
struct LoopStep {
    Op op;
    kControlType type;
    bool animating;       // afterwards
    kControlType holder;  // afterwards
    const char* log;      // "" when the step does nothing
};

struct LoopCase {
    const char* name;
    std::vector<LoopStep> steps;
};

class FrameLoopTest : public GameManagerTest, public ::testing::WithParamInterface<LoopCase> {
protected:
    void TearDown() override {
        // The director is shared by the whole process, so a case that ends early or fails while
        // stopped would leave the loop stopped for later tests.
        kit::Director::getInstance()->startAnimation();
        GameManagerTest::TearDown();
    }
};

TEST_P(FrameLoopTest, OnlyTheStopperRestarts) {
    kit::Director* director = kit::Director::getInstance();
    director->startAnimation();
    for (const LoopStep& s : GetParam().steps) {
        // A new capture per step keeps earlier lines out, so a step that should do nothing must
        // really log nothing.
        kit::ScopedLogCapture log;
        if (s.op == Op::Stop) {
            manager->stopAnimation(s.type);
        } else {
            manager->startAnimation(s.type);
        }
        EXPECT_EQ(manager->isAnimation, s.animating);
        EXPECT_EQ(manager->controlType, s.holder);
        // The manager's flag and the director's real state are checked side by side, because they
        // could drift apart if one changed without the other.
        EXPECT_EQ(director->isAnimating(), s.animating);
        if (std::string(s.log).empty()) {
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(log.lines(), std::vector<std::string>{s.log});
        }
    }
}

// The first stopper holds the loop until it starts it again, and requests of the other type are
// dropped, not queued. Stops are not counted either: after two stops for ads, one start resumes
// the loop and a second does nothing. The number in the log is the value of the control type, 5
// for ads and 1 for background.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLoopTest,
    ::testing::Values(
        LoopCase{"StopThenStart",
                 {{Op::Stop, kControlTypeAds, false, kControlTypeAds, "stopAnimation(5)"},
                  {Op::Start, kControlTypeAds, true, kControlTypeNone, "startAnimation(5)"}}},
        LoopCase{"StartWhileRunningDoesNothing",
                 {{Op::Start, kControlTypeAds, true, kControlTypeNone, ""},
                  {Op::Start, kControlTypeBackground, true, kControlTypeNone, ""}}},
        LoopCase{"AdsDuringBackgroundDoNothing",
                 {{Op::Stop, kControlTypeBackground, false, kControlTypeBackground, "stopAnimation(1)"},
                  {Op::Stop, kControlTypeAds, false, kControlTypeBackground, ""},
                  {Op::Start, kControlTypeAds, false, kControlTypeBackground, ""},
                  {Op::Start, kControlTypeBackground, true, kControlTypeNone, "startAnimation(1)"}}},
        LoopCase{"BackgroundDuringAnAdKeepsItStopped",
                 {{Op::Stop, kControlTypeAds, false, kControlTypeAds, "stopAnimation(5)"},
                  {Op::Stop, kControlTypeBackground, false, kControlTypeAds, ""},
                  {Op::Start, kControlTypeBackground, false, kControlTypeAds, ""},
                  {Op::Start, kControlTypeAds, true, kControlTypeNone, "startAnimation(5)"}}},
        LoopCase{"SecondStopOfTheSameReason",
                 {{Op::Stop, kControlTypeAds, false, kControlTypeAds, "stopAnimation(5)"},
                  {Op::Stop, kControlTypeAds, false, kControlTypeAds, ""},
                  {Op::Start, kControlTypeAds, true, kControlTypeNone, "startAnimation(5)"},
                  {Op::Start, kControlTypeAds, true, kControlTypeNone, ""}}}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

// --- scale and transition ------------------------------------------------------------------------

TEST_F(GameManagerTest, ScaleIsHalfTheContentScale) {
    kit::Director* director = kit::Director::getInstance();
    const float before = director->getContentScaleFactor();
    director->setContentScaleFactor(2.0f);
    EXPECT_FLOAT_EQ(manager->getScale(), 1.0f);
    director->setContentScaleFactor(3.0f);
    EXPECT_FLOAT_EQ(manager->getScale(), 1.5f);
    // The factor belongs to the shared director, so the old value is put back. EXPECT lets the
    // test continue after a failure, so this line is still reached.
    director->setContentScaleFactor(before);
}

}  // namespace

namespace {

TEST_F(GameManagerTest, TransitionIsAFifthOfASecondCrossFade) {
    kit::Scene* next = kit::Scene::create();
    kit::Scene* t = manager->getTransition(next);
    // The cast gives null for any other kind of transition, and the ASSERT then stops the test
    // before the pointer is used.
    auto* fade = dynamic_cast<kit::TransitionCrossFade*>(t);
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.2f);
    // The transition has to lead to the scene that was passed in, not just have the right type and
    // length.
    EXPECT_EQ(fade->getInScene(), next);
}

}  // namespace
