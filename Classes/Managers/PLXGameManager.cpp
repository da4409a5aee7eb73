/*
 * Keeps five record objects and applies the game's rules to them. loadData() fills them from the
 * settings store once the stored marker matches the text, and saveData() turns them back into one
 * JSON text with a fresh marker. The unlock, rank, review and sharing rules read those same
 * records, partly through activeMode, and pass dialogs, scores and views to OsUtils.
 * updateOverScore() changes flags without saving them, so its caller has to call saveData()
 * afterwards. The frame-loop methods stand apart: they share controlType and isAnimation under one
 * mutex.
 */
#include "Managers/PLXGameManager.h"

#include "Data/ContinueInfoEntity.h"
#include "Data/JsonText.h"
#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/OsUtils.h"
#include "Utils/LocalizedString.h"
#include "base/log.h"
#include "core/director.h"
#include "nodes/transition_cross_fade.h"
#include "platform/user_default.h"

#include <cinttypes>
#include <cstdio>

#ifndef SKYHOP_SAVE_SALT
#error "SKYHOP_SAVE_SALT must be set by the build (CMake cache variable of the same name)"
#endif

// Renaming either key, or changing the salt below, makes loadData() refuse existing saves, and
// players would start again from the defaults.
const char* const PLXGameManager::kKeyAppData = "app_data";
const char* const PLXGameManager::kKeyHashAppData = "hash_app_data";
const char* const PLXGameManager::kSaveSalt = SKYHOP_SAVE_SALT;
const char* const PLXGameManager::kShareLinkIos = "https://qeld.jp/skyhop/i";
const char* const PLXGameManager::kShareLinkAndroid = "https://qeld.jp/skyhop/a";

namespace {

const char* const kBoardScore = "jp.qeld.skyHop.score";
const char* const kBoardScoreHard = "jp.qeld.skyHop.scoreHard";
const char* const kBoardTimeAttack = "jp.qeld.skyHop.timeAttack100m";
const char* const kBoardTotalScore = "jp.qeld.skyHop.totalScore";

const float kTransitionSeconds = 0.2f;

template <typename T>
T* retained(T* obj) {
    // Null passes through untouched; otherwise the caller now owns one reference and has to
    // release it.
    if (obj) obj->retain();
    return obj;
}

}  // namespace

PLXGameManager* PLXGameManager::sharedInstance() {
    // A function-local static is initialised once even when threads race here. As it is a bare
    // pointer, no destructor runs at exit and the records stay usable until the process ends.
    static PLXGameManager* instance = new PLXGameManager();
    return instance;
}

PLXGameManager::PLXGameManager() {
    // The reference taken here is given back in the destructor. Each record's prefix becomes its
    // member name in the save text, so the five have to differ and must not change, or loadData()
    // would no longer find the saved values.
    commonEt = retained(PLXCommonInfoEntity::create());
    commonEt->prefix = "";
    commonEt->unit = "";
    commonEt->fixedPoint = 0;

    normalScoreEt = retained(PLXScoreInfoEntity::create());
    normalScoreEt->prefix = "normal_";
    normalScoreEt->unit = "m";
    normalScoreEt->fixedPoint = 2;
    normalScoreEt->order = 1;

    hardScoreEt = retained(PLXScoreInfoEntity::create());
    hardScoreEt->prefix = "hard_";
    // Copied from the normal record, which therefore has to be set up first.
    hardScoreEt->unit = normalScoreEt->unit;
    hardScoreEt->fixedPoint = normalScoreEt->fixedPoint;
    hardScoreEt->order = normalScoreEt->order;

    timeScoreEt = retained(PLXScoreInfoEntity::create());
    timeScoreEt->prefix = "time100m_";
    timeScoreEt->unit = "sec";
    // submitRankData() passes this on as the number of decimals, so times go out with three where
    // distances have two.
    timeScoreEt->fixedPoint = 3;
    timeScoreEt->order = 0;

    continueEt = retained(ContinueInfoEntity::create());
    continueEt->prefix = "cn_";
    continueEt->unit = "";
    continueEt->fixedPoint = 0;
}

PLXGameManager::~PLXGameManager() {
    kit::safeRelease(commonEt);
    kit::safeRelease(normalScoreEt);
    kit::safeRelease(hardScoreEt);
    kit::safeRelease(timeScoreEt);
    kit::safeRelease(continueEt);
}

// --- records and save text ---------------------------------------------------------------------

std::string PLXGameManager::getHashString(std::string text) {
    // 64-bit FNV-1a: any change of the text or of the salt gives another marker.
    uint64_t hash = 0xcbf29ce484222325ULL;
    // Unsigned char keeps bytes from 0x80 up from being sign-extended, which would disturb the
    // upper bits of the hash. The product wraps modulo 2^64, as unsigned arithmetic defines.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    // Sixteen digits plus the terminator. Zero padding keeps the length fixed: a digest of 0x1f
    // becomes fourteen zeros followed by 1f.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, hash);
    return buf;
}

ContinueInfoEntity* PLXGameManager::getContinueEt() const {
    return continueEt;
}

void PLXGameManager::saveData() {
    PLXInfoBaseEntity* const records[] = {commonEt, normalScoreEt, hardScoreEt, timeScoreEt, continueEt};
    picojson::object root;
    for (PLXInfoBaseEntity* record : records) {
        // insert() keeps the first entry of a name, so a second record with the same prefix would
        // be dropped from the save without an error.
        root.insert(std::make_pair(record->prefix, picojson::value(record->getJsonObject())));
    }
    const std::string text = JsonText::serialize(picojson::value(root));

    kit::UserDefault* store = kit::UserDefault::getInstance();
    store->setStringForKey(kKeyAppData, text);
    // The marker covers exactly the text stored above. Both values are set before the one flush,
    // because loadData() refuses a text whose marker is absent or belongs to another text.
    store->setStringForKey(kKeyHashAppData, getHashString(text + kSaveSalt));
    // The store logs why it could not write; only records that reached the file are reported saved.
    if (!store->flush()) return;
    kit::log("データが保存されました。");
}

void PLXGameManager::loadData() {
    kit::UserDefault* store = kit::UserDefault::getInstance();
    const std::string text = store->getStringForKey(kKeyAppData, "");
    const std::string storedHash = store->getStringForKey(kKeyHashAppData, "");
    // The normal case on a first start: nothing is stored yet, and the records keep what the
    // constructor gave them.
    if (text.empty() || storedHash.empty()) {
        kit::log("loadDataWithJsonString()：データが初期状態の可能性があります。");
        return;
    }
    // Compared on the raw stored string before parsing, so a text that fails the check never
    // reaches the parser or the records.
    if (getHashString(text + kSaveSalt) != storedHash) {
        kit::log("loadDataWithJsonString()：データが改ざんされている可能性があります。");
        return;
    }

    picojson::value root;
    const std::string err = JsonText::parse(root, text);
    if (!err.empty()) {
        kit::log("PLXGameManager::loadData()：%s", err.c_str());
        return;
    }
    // Valid JSON can still be something else, such as a bare array, and get<object>() below
    // requires an object.
    if (!root.is<picojson::object>()) return;

    const picojson::object& members = root.get<picojson::object>();
    PLXInfoBaseEntity* const records[] = {commonEt, normalScoreEt, hardScoreEt, timeScoreEt, continueEt};
    for (PLXInfoBaseEntity* record : records) {
        auto it = members.find(record->prefix);
        // A record absent from the text is handed a null value instead of being skipped, so
        // setJsonValue() runs on all five.
        record->setJsonValue(it != members.end() ? it->second : picojson::value());
    }
}

PLXScoreInfoEntity* PLXGameManager::getScoreEt(GameMode mode) {
    switch (mode) {
    case kGameModeNormal: return normalScoreEt;
    case kGameModeHard: return hardScoreEt;
    case kGameModeTime100m: return timeScoreEt;
    default: return nullptr;
    }
}

PLXScoreInfoEntity* PLXGameManager::getActiveScoreEt() {
    return getScoreEt(activeMode);
}

double PLXGameManager::getTotalScore() {
    // Only distances are added; the time attack's seconds cannot be summed with metres.
    return normalScoreEt->totalScore + hardScoreEt->totalScore;
}

int PLXGameManager::getPlayCount() {
    return normalScoreEt->playCount + hardScoreEt->playCount + timeScoreEt->playCount;
}

// --- progress rules ------------------------------------------------------------------------------

bool PLXGameManager::updateOverScore() {
    // The two checks are independent. With both flags unset, a best of 520 opens both dialogs in
    // one call, while 100 opens only the first. The flags make a repeated call with the same best
    // return false.
    const double best = normalScoreEt->highScore;
    bool result = false;
    if (best >= 100 && !commonEt->isOver100m) {
        commonEt->isOver100m = true;
        OsUtils::sharedUtils()->showDialog("", LocalizedString("STR_MODE_RELEASE_TIME", nullptr),
                                           LocalizedString("STR_DIALOG_OK", nullptr), kDialogTagNone);
        result = true;
    }
    if (!commonEt->isOver500m && best >= 500) {
        commonEt->isOver500m = true;
        OsUtils::sharedUtils()->showDialog("", LocalizedString("STR_MODE_RELEASE_SCORE_HARD", nullptr),
                                           LocalizedString("STR_DIALOG_OK", nullptr), kDialogTagNone);
        result = true;
    }
    return result;
}

int PLXGameManager::getRank(GameMode mode, double score) {
    if (mode == kGameModeNormal || mode == kGameModeHard) {
        // Tested from the highest limit down, so the first match is the best rank: 750 fails 1000
        // and 900, meets 700 and gets rank 3. The limits are inclusive.
        if (score >= 1000) return 1;
        if (score >= 900) return 2;
        if (score >= 700) return 3;
        if (score >= 500) return 4;
        if (score >= 400) return 5;
        if (score >= 300) return 6;
        if (score >= 100) return 7;
        return 8;
    }
    if (mode == kGameModeTime100m) {
        // Here a smaller value is better and the limits are exclusive: exactly 19 seconds misses
        // rank 1 and gets rank 2, and 30 or more gets rank 8.
        if (score < 19) return 1;
        if (score < 19.5) return 2;
        if (score < 20) return 3;
        if (score < 21) return 4;
        if (score < 23) return 5;
        if (score < 25) return 6;
        if (score < 30) return 7;
        return 8;
    }
    return 0;
}

int PLXGameManager::getRankByActiveMode(double score) {
    return getRank(activeMode, score);
}

void PLXGameManager::submitRankData(GameMode mode) {
    OsUtils* os = OsUtils::sharedUtils();
    auto submit = [os](const char* board, PLXScoreInfoEntity* record, double score) {
        os->submitRankData(board, record->getFormattedScore(score, false), record->fixedPoint);
    };
    // A best of 0 means there is nothing to report, so that board is left alone.
    if ((mode == kGameModeAll || mode == kGameModeNormal) && normalScoreEt->highScore > 0) {
        submit(kBoardScore, normalScoreEt, normalScoreEt->highScore);
    }
    if ((mode == kGameModeAll || mode == kGameModeTime100m) && timeScoreEt->highScore > 0) {
        submit(kBoardTimeAttack, timeScoreEt, timeScoreEt->highScore);
    }
    if ((mode == kGameModeAll || mode == kGameModeHard) && hardScoreEt->highScore > 0) {
        submit(kBoardScoreHard, hardScoreEt, hardScoreEt->highScore);
    }
    // Sent whatever the mode, even after a time attack. It has no record of its own and borrows
    // the normal record's format and decimals.
    const double total = getTotalScore();
    if (total > 0) submit(kBoardTotalScore, normalScoreEt, total);
}

std::string PLXGameManager::getScoreComment(bool withScore, bool withHash) {
    OsUtils* os = OsUtils::sharedUtils();
    std::string text = LocalizedString("STR_TITLE", nullptr);
    if (withScore) {
        std::string modeName;
        switch (activeMode) {
        case kGameModeNormal: modeName = LocalizedString("STR_MODE_SCORE_NORMAL", nullptr); break;
        case kGameModeHard: modeName = LocalizedString("STR_MODE_SCORE_HARD", nullptr); break;
        case kGameModeTime100m: modeName = LocalizedString("STR_MODE_TIME", nullptr); break;
        default: break;
        }
        // The colon is added only behind a mode name, so a mode without one leaves no stray colon.
        if (!modeName.empty()) modeName += LocalizedString("STR_COLON", nullptr);
        text += modeName;

        // kGameModeAll has no record: such a text shows no score.
        if (PLXScoreInfoEntity* record = getActiveScoreEt()) {
            // A last score of 0 is shown in the record's default form instead of as a number.
            text += record->lastScore > 0 ? record->getFormattedScore(record->lastScore, true)
                                          : record->getFormattedScoreDef(true);
        }
        text += LocalizedString("STR_SNS_COMMENT", nullptr);
    }
    if (os->isOsIos()) {
        text += " [iOS]";
        text += kShareLinkIos;
    } else {
        text += " [Android]";
        text += kShareLinkAndroid;
    }
    if (withHash) {
        text += " ";
        text += LocalizedString("STR_SNS_HASH", nullptr);
    }
    text += " ";
    return text;
}

bool PLXGameManager::updateReview() {
    // For example, 12 normal, 3 hard and 4 time attack plays make 19 and return false; one more
    // play in any mode reaches 20.
    if (commonEt->isReview || getPlayCount() < 20) return false;
    // Set and saved before control goes to the host, so the request is not repeated even if the
    // game ends while the review view is open.
    commonEt->isReview = true;
    saveData();
    showReviewView();
    return true;
}

void PLXGameManager::showRankView() {
    OsUtils::sharedUtils()->showRankView();
}

void PLXGameManager::showReviewView() {
    OsUtils::sharedUtils()->showReviewView();
}

kit::Scene* PLXGameManager::getTransition(kit::Scene* scene) {
    return kit::TransitionCrossFade::create(kTransitionSeconds, scene);
}

float PLXGameManager::getScale() {
    // A content scale factor of 2 gives 1, and 4 gives 2.
    return kit::Director::getInstance()->getContentScaleFactor() * 0.5f;
}

// --- frame loop ----------------------------------------------------------------------------------

void PLXGameManager::stopAnimation(kControlType type) {
    std::lock_guard<std::mutex> lock(animationMutex_);
    if (!isAnimation) return;  // the first stopper holds the loop
    kit::log("stopAnimation(%d)", static_cast<int>(type));
    // Done under the lock together with the two fields, so another thread cannot see the loop
    // stopped while isAnimation still says it runs.
    kit::Director::getInstance()->stopAnimation();
    controlType = type;
    isAnimation = false;
}

void PLXGameManager::startAnimation(kControlType type) {
    std::lock_guard<std::mutex> lock(animationMutex_);
    if (controlType != type) return;  // only the stopper restarts the loop
    kit::log("startAnimation(%d)", static_cast<int>(type));
    kit::Director::getInstance()->startAnimation();
    // Clearing the holder makes a second start for the same reason do nothing. If ads hold the
    // loop and another reason also asks to stop, that request is not remembered: the loop runs
    // again as soon as ads release it.
    controlType = kControlTypeNone;
    isAnimation = true;
}
