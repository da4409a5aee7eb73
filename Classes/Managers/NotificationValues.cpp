/*
 * Builds and reads the two payload objects that OsUtils posts with the video result and the dialog
 * answer.
 */
#include "Managers/NotificationDialogValue.h"
#include "Managers/NotificationVideoAdsValue.h"

namespace {

template <typename T>
T* createInitialised(T* obj) {
    // init() runs while the arguments are evaluated, so obj must not be null here.
    return kit::autoreleasedOrNull(obj, obj->init());
}

}  // namespace

NotificationVideoAdsValue* NotificationVideoAdsValue::create() {
    // The constructor is protected, so new has to stand in this member and not in the template.
    return createInitialised(new NotificationVideoAdsValue());
}

bool NotificationVideoAdsValue::init() { return true; }
bool NotificationVideoAdsValue::getSuccess() { return success; }
void NotificationVideoAdsValue::setSuccess(bool value) { success = value; }

NotificationDialogValue* NotificationDialogValue::create() {
    return createInitialised(new NotificationDialogValue());
}

bool NotificationDialogValue::init() { return true; }
long NotificationDialogValue::getTag() { return tag; }
void NotificationDialogValue::setTag(long value) { tag = value; }
int NotificationDialogValue::getIsOk() { return isOk; }
void NotificationDialogValue::setIsOk(int value) { isOk = value; }
