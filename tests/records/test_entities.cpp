// Record entities: score printing, run recording, submission rules, continues, JSON mapping.

#include "Data/ContinueInfoEntity.h"
#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "param_names.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Picks which way a record improves: for Normal a higher score is better, for Time a lower one.
// makeRecord turns the choice into the order field.
enum class Kind { Normal, Time };

// A record with the identity the game manager gives it.
PLXScoreInfoEntity* makeRecord(Kind kind) {
    PLXScoreInfoEntity* et = PLXScoreInfoEntity::create();
    if (kind == Kind::Normal) {
        // Two decimals and order 1, the direction whose log lines end in "(DESC)": a larger value
        // replaces the best.
        et->prefix = "normal_";
        et->unit = "m";
        et->fixedPoint = 2;
        et->order = 1;
    } else {
        // Three decimals and order 0: a smaller positive value replaces the best, and a best of 0
        // stands for "no time yet".
        et->prefix = "time100m_";
        et->unit = "sec";
        et->fixedPoint = 3;
        et->order = 0;
    }
    return et;
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning void.
// On malformed text the test is marked failed with the text shown, but the caller still gets a
// value and carries on.
picojson::value parseJson(const std::string& text) {
    picojson::value v;
    const std::string err = picojson::parse(v, text);
    EXPECT_EQ(err, "") << text;
    return v;
}

// The pool is a fixture member, so it lives from before the test body until after it. The tests
// don't release what create() returns; the one object made with plain new is released by hand.
class RecordTest : public ::testing::Test {
protected:
    kit::AutoreleasePool pool;
};

// One formatting call and its exact text. The kind supplies both the number of decimals and the
// unit, so the same value can print differently for Normal and Time.
struct FormatCase {
    Kind kind;
    double value;
    bool withUnit;
    const char* expected;
};

class FormattedScoreTest : public RecordTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormattedScoreTest, CutsToTheRecordsDecimals) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(makeRecord(c.kind)->getFormattedScore(c.value, c.withUnit), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormattedScoreTest,
    ::testing::Values(FormatCase{Kind::Normal, 123.456, true, "123.45m"},
                      FormatCase{Kind::Normal, 123.456, false, "123.45"},
                      FormatCase{Kind::Time, 20.1239, true, "20.123sec"},
                      FormatCase{Kind::Normal, 0, true, "0.00m"},
                      FormatCase{Kind::Time, 19.999, true, "19.999sec"},
                      FormatCase{Kind::Normal, 99.999, false, "99.99"},
                      // 0.29 * 100 is just below 29 in double precision: the cut gives 28.
                      FormatCase{Kind::Normal, 0.29, true, "0.28m"},
                      // Negative values are cut downwards.
                      FormatCase{Kind::Normal, -1.234, true, "-1.24m"},
                      FormatCase{Kind::Time, -0.0001, false, "-0.001"},
                      // The addend keeps an exact cut value from printing one unit short.
                      FormatCase{Kind::Normal, 0.28, true, "0.28m"},
                      FormatCase{Kind::Normal, 100, true, "100.00m"},
                      FormatCase{Kind::Normal, 1234567.891, false, "1234567.89"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        return test_support::numberedName(info.index, info.param.expected);
    });

TEST_F(RecordTest, FormattedScoreWithoutDecimalsAndWithAHugeValue) {
    PLXScoreInfoEntity* et = makeRecord(Kind::Normal);
    // With zero decimals the point disappears too, and 12.9 is still cut to 12 instead of rounding
    // to 13.
    et->fixedPoint = 0;
    EXPECT_EQ(et->getFormattedScore(12.9, true), "12m");
    // A negative count of decimals has no printf form: no decimals, rate 1.
    et->fixedPoint = -1;
    EXPECT_EQ(et->getFormattedScore(12.9, true), "12m");
    // A value of 300 digits is printed whole, not cut off at some buffer size.
    et->fixedPoint = 2;
    const std::string text = et->getFormattedScore(1e300, true);
    // 1e300 has 301 digits before the point, followed by three characters for ".00" and one for
    // "m", 305 in all.
    EXPECT_EQ(text.size(), 301u + 3u + 1u);
    EXPECT_EQ(text.substr(text.size() - 4), ".00m");
}

// The placeholder has three hyphens whatever the record's decimals are; the flag decides just
// whether the unit follows.
TEST_F(RecordTest, FormattedScoreDefShowsThreeHyphens) {
    EXPECT_EQ(makeRecord(Kind::Time)->getFormattedScoreDef(true), "---sec");
    EXPECT_EQ(makeRecord(Kind::Time)->getFormattedScoreDef(false), "---");
    EXPECT_EQ(makeRecord(Kind::Normal)->getFormattedScoreDef(true), "---m");
}

// The rate is ten to the power of the argument, not of the record's own fixedPoint, which is 2
// here. A negative argument gives 1 rather than a fraction, so scaling by it leaves the value
// unchanged.
TEST_F(RecordTest, FixedPointRate) {
    PLXScoreInfoEntity* et = makeRecord(Kind::Normal);
    EXPECT_EQ(et->getFixedPointRate(-1), 1);
    EXPECT_EQ(et->getFixedPointRate(0), 1);
    EXPECT_EQ(et->getFixedPointRate(1), 10);
    EXPECT_EQ(et->getFixedPointRate(3), 1000);
}

TEST_F(RecordTest, NameWithPrefixIsLogged) {
    // The capture has to exist before the call whose line it should collect.
    kit::ScopedLogCapture log;
    EXPECT_EQ(makeRecord(Kind::Normal)->getNameWithPrefix("highScore"), "normal_highScore");
    // A fatal check, since reading lines()[0] from an empty list would be undefined behaviour.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "normal_highScore");
}

TEST_F(RecordTest, DefaultsOfEveryRecord) {
    PLXScoreInfoEntity* score = PLXScoreInfoEntity::create();
    EXPECT_EQ(score->prefix, "");
    EXPECT_EQ(score->unit, "");
    EXPECT_EQ(score->fixedPoint, 0);
    // A fresh record has order 0, the same as a Time record, so a record where higher is better
    // must have its order set before runs are recorded.
    EXPECT_EQ(score->order, 0);
    EXPECT_EQ(score->playCount, 0);
    EXPECT_EQ(score->highScore, 0);
    EXPECT_EQ(score->totalScore, 0);
    EXPECT_EQ(score->submittedScore, 0);
    EXPECT_EQ(score->maxCombo, 0);
    EXPECT_EQ(score->lastScore, 0);

    PLXCommonInfoEntity* common = PLXCommonInfoEntity::create();
    // Sound is the one flag that starts out true. A flag that is absent from loaded JSON keeps
    // this default.
    EXPECT_TRUE(common->isSound);
    EXPECT_FALSE(common->isExplain);
    EXPECT_FALSE(common->isSnsPosted);
    EXPECT_FALSE(common->isReview);
    EXPECT_FALSE(common->isOver100m);
    EXPECT_FALSE(common->isOver500m);
    EXPECT_FALSE(common->isUpdate1_3_0);
    EXPECT_FALSE(common->isHowtoBeforePlay);

    ContinueInfoEntity* cont = ContinueInfoEntity::create();
    EXPECT_EQ(cont->getContinueCnt(), 1);
    EXPECT_FALSE(cont->getIsContinue());
    EXPECT_TRUE(cont->canContinue());
}

// --- updateScore -------------------------------------------------------------------------------

struct RunsCase {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and use
    // characters gtest accepts there, such as letters and digits.
    const char* name;
    Kind kind;
    // Passed to updateScore in this order on a single record, so each run sees the best left by
    // the runs before it.
    std::vector<double> runs;
    int playCount;
    double highScore;
    // Sum of the positive runs; zero and negative runs add nothing to it.
    double totalScore;
    // The final run as given, even when it is zero or negative and so left the best and the total
    // alone.
    double lastScore;
};

class UpdateScoreTest : public RecordTest, public ::testing::WithParamInterface<RunsCase> {};

// Every run raises playCount and overwrites lastScore, while highScore and totalScore depend on
// the run being positive and on the record's direction.
TEST_P(UpdateScoreTest, RecordsRuns) {
    const RunsCase& c = GetParam();
    PLXScoreInfoEntity* et = makeRecord(c.kind);
    for (double s : c.runs) et->updateScore(s);
    EXPECT_EQ(et->playCount, c.playCount);
    EXPECT_DOUBLE_EQ(et->highScore, c.highScore);
    EXPECT_DOUBLE_EQ(et->totalScore, c.totalScore);
    EXPECT_DOUBLE_EQ(et->lastScore, c.lastScore);
}

// Traced for Time with 25.5, 30, 21, 21.5: the best goes 25.5, 25.5, 21, 21, the total reaches 98
// and the last score is 21.5. The zero-time case matters because 0 is smaller than any real time
// and would otherwise become an unbeatable best.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateScoreTest,
    ::testing::Values(
        RunsCase{"ZeroAndNegativeOnlyCount", Kind::Normal, {0, -5}, 2, 0, 0, -5},
        RunsCase{"ZeroAndNegativeOnlyCountTime", Kind::Time, {0, -1}, 2, 0, 0, -1},
        RunsCase{"HigherReplacesBest", Kind::Normal, {10, 30, 20}, 3, 30, 60, 20},
        RunsCase{"EqualScoreChangesNothing", Kind::Normal, {30, 30}, 2, 30, 60, 30},
        RunsCase{"FirstPositiveTimeIsTaken", Kind::Time, {25.5}, 1, 25.5, 25.5, 25.5},
        RunsCase{"OnlyASmallerTimeReplaces", Kind::Time, {25.5, 30, 21, 21.5}, 4, 21, 98, 21.5},
        RunsCase{"ZeroTimeKeepsTheBest", Kind::Time, {25.5, 0}, 2, 25.5, 25.5, 0}),
    [](const ::testing::TestParamInfo<RunsCase>& info) { return info.param.name; });

// --- submitted scores --------------------------------------------------------------------------

struct SubmitCase {
    const char* name;
    Kind kind;
    // The value already submitted. For Time, zero or less means nothing has been submitted yet, so
    // any positive offer in the cases is accepted.
    double submitted;
    double offered;
    double expectedSubmitted;
    // The whole log line, with scores in six decimals. An arrow marks an accepted score; a
    // rejected offer is logged alone, without the old value.
    const char* expectedLog;
};

class SubmittedScoreTest : public RecordTest, public ::testing::WithParamInterface<SubmitCase> {};

TEST_P(SubmittedScoreTest, AcceptsOnlyImprovements) {
    const SubmitCase& c = GetParam();
    PLXScoreInfoEntity* et = makeRecord(c.kind);
    et->submittedScore = c.submitted;
    // Opened after the record is set up, so that the count below covers updateSubmittedScore
    // alone: one line whether the offer is taken or not.
    kit::ScopedLogCapture log;
    et->updateSubmittedScore(c.offered);
    EXPECT_DOUBLE_EQ(et->submittedScore, c.expectedSubmitted);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], c.expectedLog);
}

// The comparison is strict in both directions: offering 10 against 10, or 25 against 25, is logged
// as not accepted. For Time, 21.25 replaces 25 while 30 leaves it in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubmittedScoreTest,
    ::testing::Values(
        SubmitCase{"DescHigher", Kind::Normal, 10, 12.5, 12.5,
                   "ScoreSubmitted: 「10.000000」 -> 「12.500000」 (DESC)"},
        SubmitCase{"DescEqual", Kind::Normal, 10, 10, 10, "ScoreSubmitted: 「10.000000」 (DESC)"},
        SubmitCase{"DescLower", Kind::Normal, 10, 3, 10, "ScoreSubmitted: 「3.000000」 (DESC)"},
        SubmitCase{"AscFirst", Kind::Time, 0, 25, 25, "ScoreSubmitted: new -> 「25.000000」 (ASC)"},
        SubmitCase{"AscNegativeCountsAsNone", Kind::Time, -1, 40, 40,
                   "ScoreSubmitted: new -> 「40.000000」 (ASC)"},
        SubmitCase{"AscFaster", Kind::Time, 25, 21.25, 21.25,
                   "ScoreSubmitted: 「25.000000」 -> 「21.250000」 (ASC)"},
        SubmitCase{"AscEqual", Kind::Time, 25, 25, 25, "ScoreSubmitted: 「25.000000」 (ASC)"},
        SubmitCase{"AscSlower", Kind::Time, 25, 30, 25, "ScoreSubmitted: 「30.000000」 (ASC)"}),
    [](const ::testing::TestParamInfo<SubmitCase>& info) { return info.param.name; });

struct SubmitScoreCase {
    Kind kind;
    // Doubles in the order the cases list them: the score already submitted, the best, the last
    // run, and the one getSubmitScore should choose.
    double submitted, high, last, expected;
};

class SubmitScoreTest : public RecordTest, public ::testing::WithParamInterface<SubmitScoreCase> {};

// The best is chosen while it still improves on what was submitted; after that the last run is
// returned, even if it is worse than the submitted score. Passing such a score to
// updateSubmittedScore leaves the stored value as it was.
TEST_P(SubmitScoreTest, BestWhenItBeatsWhatWasSubmittedElseLast) {
    const SubmitScoreCase& c = GetParam();
    PLXScoreInfoEntity* et = makeRecord(c.kind);
    et->submittedScore = c.submitted;
    et->highScore = c.high;
    et->lastScore = c.last;
    EXPECT_DOUBLE_EQ(et->getSubmitScore(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubmitScoreTest,
                         ::testing::Values(SubmitScoreCase{Kind::Normal, 10, 20, 5, 20},
                                           SubmitScoreCase{Kind::Normal, 20, 20, 5, 5},
                                           SubmitScoreCase{Kind::Time, 0, 22, 30, 22},
                                           SubmitScoreCase{Kind::Time, 25, 22, 30, 22},
                                           SubmitScoreCase{Kind::Time, 22, 22, 30, 30},
                                           SubmitScoreCase{Kind::Time, 20, 22, 30, 30}),
    [](const ::testing::TestParamInfo<SubmitScoreCase>& info) {
        const SubmitScoreCase& c = info.param;
        return test_support::numberedName(info.index, "submitted_" + std::to_string(int(c.submitted)) + "_high_" +
                                                          std::to_string(int(c.high)));
    });

// --- continues ---------------------------------------------------------------------------------

TEST_F(RecordTest, OneContinuePerRun) {
    ContinueInfoEntity* et = ContinueInfoEntity::create();
    et->clearData();
    EXPECT_TRUE(et->runContinue());
    EXPECT_EQ(et->getContinueCnt(), 0);
    EXPECT_TRUE(et->getIsContinue());
    EXPECT_FALSE(et->canContinue());

    // A refused second attempt changes nothing: the count stays at 0 instead of going to -1, and
    // the run is still marked as continued.
    EXPECT_FALSE(et->runContinue());
    EXPECT_EQ(et->getContinueCnt(), 0);
    EXPECT_TRUE(et->getIsContinue());

    // Clearing restores the single continue and drops the mark, so the same object can serve the
    // next run.
    et->clearData();
    EXPECT_EQ(et->getContinueCnt(), 1);
    EXPECT_FALSE(et->getIsContinue());
}

TEST_F(RecordTest, RunContinueAsksThroughTheVirtualSlot) {
    // A subclass that refuses continues must be obeyed by runContinue.
    struct NoContinue : ContinueInfoEntity {
        bool canContinue() override { return false; }
    };
    // Made with plain new because create() would build the base class; the release() at the end of
    // the test gives up that reference. The count is still 1 here, so the override is the sole
    // reason for the refusal.
    auto* et = new NoContinue();
    EXPECT_FALSE(et->runContinue());
    EXPECT_EQ(et->getContinueCnt(), 1);
    EXPECT_FALSE(et->getIsContinue());
    et->release();
}

TEST_F(RecordTest, ContinueRecordIsNeverSavedNorRestored) {
    ContinueInfoEntity* et = ContinueInfoEntity::create();
    // Moves the record off its defaults to 0 and true. The JSON below asks for 5 and false, so a
    // restore, or a reset to defaults, would show in the final checks.
    et->runContinue();
    EXPECT_TRUE(et->getJsonObject().empty());
    et->setJsonValue(parseJson(R"({"continueCnt":5,"isContinue":false})"));
    et->setData(1, 2, nullptr, 3, 4.f);
    EXPECT_EQ(et->getContinueCnt(), 0);
    EXPECT_TRUE(et->getIsContinue());
}

// --- JSON mapping ------------------------------------------------------------------------------

TEST_F(RecordTest, ScoreJsonObjectHasTheFiveNumbers) {
    PLXScoreInfoEntity* et = makeRecord(Kind::Normal);
    et->playCount = 7;
    et->highScore = 123.5;
    et->totalScore = 400.25;
    et->submittedScore = 100;
    et->maxCombo = 3;
    et->lastScore = 99;  // not saved
    const picojson::object obj = et->getJsonObject();
    ASSERT_EQ(obj.size(), 5u);
    EXPECT_EQ(obj.at("playCount").get<double>(), 7.0);
    EXPECT_EQ(obj.at("highScore").get<double>(), 123.5);
    EXPECT_EQ(obj.at("totalScore").get<double>(), 400.25);
    // The saved key is "submitedScore", although the member is submittedScore. Loading reads the
    // same key, so changing it would make values saved under it go unread.
    EXPECT_EQ(obj.at("submitedScore").get<double>(), 100.0);
    EXPECT_EQ(obj.at("maxCombo").get<double>(), 3.0);
}

TEST_F(RecordTest, ScoreJsonWithoutAJsonFormBecomesZero) {
    // No JSON number can hold these; the text stays loadable instead of the save failing.
    PLXScoreInfoEntity* et = makeRecord(Kind::Normal);
    // picojson throws when a number value is built from infinity or NaN, so getJsonObject has to
    // substitute 0 before building it. The record's own fields aren't the subject here, just the
    // object produced.
    et->highScore = std::numeric_limits<double>::infinity();
    et->totalScore = std::numeric_limits<double>::quiet_NaN();
    const picojson::object obj = et->getJsonObject();
    EXPECT_EQ(obj.at("highScore").get<double>(), 0.0);
    EXPECT_EQ(obj.at("totalScore").get<double>(), 0.0);
}

struct IntRoundCase {
    const char* json;
    int playCount;
    int maxCombo;
};

class ScoreJsonRoundingTest : public RecordTest, public ::testing::WithParamInterface<IntRoundCase> {};

// JSON numbers are doubles, so the two int fields must be converted on load. Rounding is symmetric
// around zero: 2.5 gives 3 and -2.5 gives -3.
TEST_P(ScoreJsonRoundingTest, IntsRoundHalvesAwayFromZero) {
    const IntRoundCase& c = GetParam();
    PLXScoreInfoEntity* et = makeRecord(Kind::Normal);
    et->setJsonValue(parseJson(c.json));
    EXPECT_EQ(et->playCount, c.playCount);
    EXPECT_EQ(et->maxCombo, c.maxCombo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreJsonRoundingTest,
    ::testing::Values(IntRoundCase{R"({"playCount":2.5,"maxCombo":-2.5})", 3, -3},
                      IntRoundCase{R"({"playCount":-2.5,"maxCombo":2.5})", -3, 3},
                      IntRoundCase{R"({"playCount":2.4999,"maxCombo":0.5})", 2, 1},
                      IntRoundCase{R"({"playCount":-0.4,"maxCombo":7})", 0, 7},
                      IntRoundCase{R"({"playCount":1e300,"maxCombo":-1e300})", INT_MAX, INT_MIN}),
    [](const ::testing::TestParamInfo<IntRoundCase>& info) {
        return test_support::numberedName(info.index, info.param.json);
    });

TEST_F(RecordTest, ScoreJsonTakesOnlyNumbersFieldByField) {
    PLXScoreInfoEntity* et = makeRecord(Kind::Normal);
    // Distinct nonzero starting values, so a field reset to zero or filled from the wrong key
    // would be noticed.
    et->playCount = 1;
    et->highScore = 2;
    et->totalScore = 3;
    et->submittedScore = 4;
    et->maxCombo = 5;
    // Each known key carries a wrong type, and none is coerced: "12" isn't read as 12, nor true as
    // 1. The numeric "submittedScore" is ignored as well, since that spelling isn't the saved key.
    et->setJsonValue(parseJson(
        R"({"highScore":"12","playCount":true,"totalScore":null,"submitedScore":[1],"maxCombo":{},"other":9,
            "submittedScore":77})"));
    EXPECT_EQ(et->playCount, 1);
    EXPECT_EQ(et->highScore, 2);
    EXPECT_EQ(et->totalScore, 3);
    EXPECT_EQ(et->submittedScore, 4);
    EXPECT_EQ(et->maxCombo, 5);

    // A partial object updates the fields it names and leaves the rest, so playCount is still 1.
    et->setJsonValue(parseJson(R"({"highScore":12.75,"submitedScore":8})"));
    EXPECT_EQ(et->highScore, 12.75);
    EXPECT_EQ(et->submittedScore, 8);
    EXPECT_EQ(et->playCount, 1);
}

// A top-level value of another type leaves the record as it was. A fresh record is used for each
// text, so one failure can't hide another.
TEST_F(RecordTest, ScoreJsonIgnoresValuesThatAreNotObjects) {
    for (const char* text : {"[1,2]", "5", "null", "\"x\"", "true"}) {
        PLXScoreInfoEntity* et = makeRecord(Kind::Normal);
        et->highScore = 42;
        et->setJsonValue(parseJson(text));
        EXPECT_EQ(et->highScore, 42) << text;
    }
}

TEST_F(RecordTest, CommonJsonObjectHasTheSevenFlags) {
    PLXCommonInfoEntity* et = PLXCommonInfoEntity::create();
    et->isOver100m = true;
    et->isHowtoBeforePlay = true;  // not saved
    const picojson::object obj = et->getJsonObject();
    ASSERT_EQ(obj.size(), 7u);
    // Sound is true by default and isOver100m was set above; the other five show that false flags
    // are written out too, not omitted.
    const std::pair<const char*, bool> expected[] = {
        {DEFAULTS_KEY_IS_SOUND, true},       {DEFAULTS_KEY_IS_EXPLAIN, false},
        {DEFAULTS_KEY_IS_SNS_POSTED, false}, {DEFAULTS_KEY_IS_REVIEW, false},
        {DEFAULTS_KEY_IS_OVER_100M, true},   {DEFAULTS_KEY_IS_OVER_500M, false},
        {DEFAULTS_KEY_IS_UPDATE_1_3_0, false}};
    for (const auto& e : expected) {
        // Fatal checks come first because at() throws on a missing key and get<bool>() can't be
        // used on a value of another type.
        ASSERT_TRUE(obj.count(e.first)) << e.first;
        ASSERT_TRUE(obj.at(e.first).is<bool>()) << e.first;
        EXPECT_EQ(obj.at(e.first).get<bool>(), e.second) << e.first;
    }
}

// Compares against literal text, since the mapping tests use the macros themselves and would still
// pass if a key changed. A changed key would no longer match data already saved.
TEST_F(RecordTest, CommonKeysAreTheSavedMemberNames) {
    EXPECT_STREQ(DEFAULTS_KEY_IS_SOUND, "isSound");
    EXPECT_STREQ(DEFAULTS_KEY_IS_EXPLAIN, "isExplain");
    EXPECT_STREQ(DEFAULTS_KEY_IS_SNS_POSTED, "isSnsPosted");
    EXPECT_STREQ(DEFAULTS_KEY_IS_REVIEW, "isReview");
    EXPECT_STREQ(DEFAULTS_KEY_IS_OVER_100M, "isOver100m");
    EXPECT_STREQ(DEFAULTS_KEY_IS_OVER_500M, "isOver500m");
    EXPECT_STREQ(DEFAULTS_KEY_IS_UPDATE_1_3_0, "isUpdate1_3_0");
}

TEST_F(RecordTest, CommonJsonTakesOnlyBooleans) {
    PLXCommonInfoEntity* et = PLXCommonInfoEntity::create();
    // Of the seven keys, three change a flag: isSound, isOver100m and isUpdate1_3_0. The number,
    // the string and null are skipped, and isHowtoBeforePlay is skipped even though it holds a
    // boolean, because it isn't part of the saved set.
    et->setJsonValue(parseJson(
        R"({"isSound":false,"isExplain":1,"isReview":"true","isOver100m":true,"isOver500m":null,
            "isHowtoBeforePlay":true,"isUpdate1_3_0":true})"));
    EXPECT_FALSE(et->isSound);
    EXPECT_FALSE(et->isExplain);
    EXPECT_FALSE(et->isReview);
    EXPECT_TRUE(et->isOver100m);
    EXPECT_FALSE(et->isOver500m);
    EXPECT_TRUE(et->isUpdate1_3_0);
    EXPECT_FALSE(et->isHowtoBeforePlay);

    // An array is ignored as a whole: isSound keeps the false loaded above and doesn't fall back
    // to its default of true.
    et->setJsonValue(parseJson("[true]"));
    EXPECT_FALSE(et->isSound);
}

}  // namespace
