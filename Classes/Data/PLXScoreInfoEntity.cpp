/*
 * Keeps the play statistics of one record and decides which score to submit. The field order sets
 * the direction: 1 means a higher score is better, 0 a lower one. A finished play goes through
 * updateScore, getSubmitScore then picks the value to send, and updateSubmittedScore notes what
 * was sent so that the next choice can compare against it. Counts, bests and totals pass through
 * JSON, while lastScore and order do not.
 */
#include "Data/PLXScoreInfoEntity.h"

#include "Data/JsonText.h"
#include "base/log.h"

#include <cmath>
#include <limits>

namespace {

const char* const kKeyPlayCount = "playCount";
const char* const kKeyHighScore = "highScore";
const char* const kKeyTotalScore = "totalScore";
// Spelled with a single t in the save text; the spelling must stay for existing saves to be read.
const char* const kKeySubmittedScore = "submitedScore";
const char* const kKeyMaxCombo = "maxCombo";

// Nearest integer, halves away from zero; out-of-range numbers stop at the int limits
// rather than overflowing.
int roundToInt(double v) {
    // For example, 2.5 becomes 3 and -2.5 becomes -3.
    const double r = std::round(v);
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

// The member key of obj if it is a number.
const picojson::value* numberMember(const picojson::object& obj, const char* key) {
    // The returned pointer refers into obj and is valid only while that object lives.
    auto it = obj.find(key);
    if (it == obj.end() || !it->second.is<double>()) return nullptr;
    return &it->second;
}

}  // namespace

PLXScoreInfoEntity* PLXScoreInfoEntity::create() {
    auto* et = new PLXScoreInfoEntity();
    return kit::autoreleasedOrNull(et, et->init());
}

bool PLXScoreInfoEntity::init() {
    return PLXInfoBaseEntity::init();
}

picojson::object PLXScoreInfoEntity::getJsonObject() {
    picojson::object obj;
    obj[kKeyPlayCount] = JsonText::number(static_cast<double>(playCount));
    obj[kKeyHighScore] = JsonText::number(highScore);
    obj[kKeyTotalScore] = JsonText::number(totalScore);
    obj[kKeySubmittedScore] = JsonText::number(submittedScore);
    obj[kKeyMaxCombo] = JsonText::number(static_cast<double>(maxCombo));
    return obj;
}

void PLXScoreInfoEntity::setJsonValue(picojson::value value) {
    if (!value.is<picojson::object>()) return;
    const picojson::object& obj = value.get<picojson::object>();
    // JSON numbers arrive as doubles, so the two counts are rounded back to int while the scores
    // are taken directly.
    if (auto* v = numberMember(obj, kKeyPlayCount)) playCount = roundToInt(v->get<double>());
    if (auto* v = numberMember(obj, kKeyHighScore)) highScore = v->get<double>();
    if (auto* v = numberMember(obj, kKeyTotalScore)) totalScore = v->get<double>();
    if (auto* v = numberMember(obj, kKeySubmittedScore)) submittedScore = v->get<double>();
    if (auto* v = numberMember(obj, kKeyMaxCombo)) maxCombo = roundToInt(v->get<double>());
}

void PLXScoreInfoEntity::updateScore(double score) {
    // Set before the early return below, so a play without points still replaces the last score.
    lastScore = score;
    playCount += 1;
    if (score <= 0) return;  // counted as played; neither total nor best changes
    totalScore += score;
    if (order == 1) {
        if (highScore < score) highScore = score;
    } else if (order == 0) {
        // With lower scores better, 0 stands for no best yet; without that test the first result
        // could never replace it. From 0, a score of 12.5 becomes the best, then 11 replaces it
        // and 13 does not.
        if (highScore > score || highScore == 0) highScore = score;
    }
}

void PLXScoreInfoEntity::updateSubmittedScore(double score) {
    if (order == 1) {
        if (submittedScore < score) {
            kit::log("ScoreSubmitted: 「%f」 -> 「%f」 (DESC)", submittedScore, score);
            submittedScore = score;
        } else {
            kit::log("ScoreSubmitted: 「%f」 (DESC)", score);
        }
    } else if (order == 0) {
        // Zero or less means nothing has been submitted in this direction, so the first score is
        // taken without a comparison.
        if (submittedScore <= 0) {
            kit::log("ScoreSubmitted: new -> 「%f」 (ASC)", score);
            submittedScore = score;
        } else if (submittedScore > score) {
            kit::log("ScoreSubmitted: 「%f」 -> 「%f」 (ASC)", submittedScore, score);
            submittedScore = score;
        } else {
            kit::log("ScoreSubmitted: 「%f」 (ASC)", score);
        }
    }
}

// Prefers the best score while it is better than what was submitted, and otherwise returns the
// last one. With order 1, submitted 100 and best 120 give 120; once updateSubmittedScore has
// recorded 120, the last score is returned.
double PLXScoreInfoEntity::getSubmitScore() {
    if (order == 1) return submittedScore < highScore ? highScore : lastScore;
    // Reached for any order other than 1, so lower counts as better here.
    return (submittedScore <= 0 || highScore < submittedScore) ? highScore : lastScore;
}
