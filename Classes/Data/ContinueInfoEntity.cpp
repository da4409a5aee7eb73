/*
 * Tracks whether the run in progress may still be continued. runContinue spends the single
 * continue and clearData restores it for the next run; the JSON methods do nothing, so the state
 * lives only in memory.
 */
#include "Data/ContinueInfoEntity.h"

ContinueInfoEntity* ContinueInfoEntity::create() {
    auto* et = new ContinueInfoEntity();
    return kit::autoreleasedOrNull(et, et->init());
}

bool ContinueInfoEntity::init() {
    return PLXInfoBaseEntity::init();
}

int ContinueInfoEntity::getContinueCnt() {
    return continueCnt;
}

bool ContinueInfoEntity::getIsContinue() {
    return isContinue;
}

bool ContinueInfoEntity::canContinue() {
    return continueCnt > 0;
}

bool ContinueInfoEntity::runContinue() {
    // From a fresh record the first call takes the count from 1 to 0 and returns true; a second
    // call changes nothing and returns false until clearData has run.
    const bool can = canContinue();
    if (can) {
        continueCnt = continueCnt - 1 < 0 ? 0 : continueCnt - 1;
        isContinue = true;
    }
    return can;
}

void ContinueInfoEntity::clearData() {
    isContinue = false;
    continueCnt = 1;
}

void ContinueInfoEntity::setData(int, int, kit::Array*, int, float) {}

picojson::object ContinueInfoEntity::getJsonObject() {
    return picojson::object();
}

void ContinueInfoEntity::setJsonValue(picojson::value) {}
