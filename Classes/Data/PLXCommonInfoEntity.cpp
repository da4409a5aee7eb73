/*
 * Converts the player's general flags to a JSON object and back. Both directions use the same key
 * constants, so what getJsonObject writes is what setJsonValue looks for. Reading replaces only
 * flags whose member is a boolean, which lets a save text without some of the keys load with the
 * remaining flags unchanged.
 */
#include "Data/PLXCommonInfoEntity.h"

#include "Data/JsonText.h"

// The extern declarations in the header give these constants external linkage; const objects at
// namespace scope would otherwise be visible only here. Their texts are part of the save format,
// so a changed text leaves the old member unread.
const char* const DEFAULTS_KEY_IS_SOUND = "isSound";
const char* const DEFAULTS_KEY_IS_EXPLAIN = "isExplain";
const char* const DEFAULTS_KEY_IS_SNS_POSTED = "isSnsPosted";
const char* const DEFAULTS_KEY_IS_REVIEW = "isReview";
const char* const DEFAULTS_KEY_IS_OVER_100M = "isOver100m";
const char* const DEFAULTS_KEY_IS_OVER_500M = "isOver500m";
const char* const DEFAULTS_KEY_IS_UPDATE_1_3_0 = "isUpdate1_3_0";

PLXCommonInfoEntity* PLXCommonInfoEntity::create() {
    auto* et = new PLXCommonInfoEntity();
    return kit::autoreleasedOrNull(et, et->init());
}

picojson::object PLXCommonInfoEntity::getJsonObject() {
    picojson::object obj;
    obj[DEFAULTS_KEY_IS_SOUND] = picojson::value(isSound);
    obj[DEFAULTS_KEY_IS_EXPLAIN] = picojson::value(isExplain);
    obj[DEFAULTS_KEY_IS_SNS_POSTED] = picojson::value(isSnsPosted);
    obj[DEFAULTS_KEY_IS_REVIEW] = picojson::value(isReview);
    obj[DEFAULTS_KEY_IS_OVER_100M] = picojson::value(isOver100m);
    obj[DEFAULTS_KEY_IS_OVER_500M] = picojson::value(isOver500m);
    obj[DEFAULTS_KEY_IS_UPDATE_1_3_0] = picojson::value(isUpdate1_3_0);
    return obj;
}

void PLXCommonInfoEntity::setJsonValue(picojson::value value) {
    // A value of another type leaves the whole record as it is; get on the wrong type would be an
    // error.
    if (!value.is<picojson::object>()) return;
    const picojson::object& obj = value.get<picojson::object>();
    JsonText::readMember(obj, DEFAULTS_KEY_IS_SOUND, isSound);
    JsonText::readMember(obj, DEFAULTS_KEY_IS_EXPLAIN, isExplain);
    JsonText::readMember(obj, DEFAULTS_KEY_IS_SNS_POSTED, isSnsPosted);
    // A member such as 1 or "true" is not a JSON boolean and does not change the flag.
    JsonText::readMember(obj, DEFAULTS_KEY_IS_REVIEW, isReview);
    JsonText::readMember(obj, DEFAULTS_KEY_IS_OVER_100M, isOver100m);
    JsonText::readMember(obj, DEFAULTS_KEY_IS_OVER_500M, isOver500m);
    JsonText::readMember(obj, DEFAULTS_KEY_IS_UPDATE_1_3_0, isUpdate1_3_0);
}
