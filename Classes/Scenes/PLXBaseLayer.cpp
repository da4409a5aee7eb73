/*
 * Links the back key to the end of the application in two steps. The key only opens a dialog; the
 * answer arrives later as a notification, and its tag tells whether it belongs to the exit
 * question. The observer lives from onEnter to onExit, so a layer off the stage gets no answers.
 */
#include "Scenes/PLXBaseLayer.h"

#include "GameDefines.h"
#include "Managers/NotificationDialogValue.h"
#include "Managers/OsUtils.h"
#include "Utils/LocalizedString.h"

#include "base/log.h"
#include "core/notification_center.h"

PLXBaseLayer* PLXBaseLayer::create() {
    auto* layer = new PLXBaseLayer();
    return kit::autoreleasedOrNull(layer, layer->init());
}

PLXBaseLayer::PLXBaseLayer() {
    setTouchEnabled(true);
    setKeypadEnabled(true);
}

void PLXBaseLayer::onEnter() {
    kit::Layer::onEnter();
    // The callback captures this, so the removal in onExit must stay paired with this call.
    kit::NotificationCenter::getInstance()->addObserver(
        this, NOTIFICATION_RESULT_DIALOG, [this](kit::Ref* payload) { onResultDialog(payload); });
}

void PLXBaseLayer::onExit() {
    kit::NotificationCenter::getInstance()->removeObserver(this, NOTIFICATION_RESULT_DIALOG);
    kit::Layer::onExit();
}

void PLXBaseLayer::keyBackClicked() {
    kit::log("keyBackClicked()");
    OsUtils::sharedUtils()->showDialog(LocalizedString("STR_EXIT_TITLE", nullptr),
                                       LocalizedString("STR_EXIT_MSG", nullptr),
                                       LocalizedString("STR_EXIT_YES", nullptr),
                                       LocalizedString("STR_EXIT_NO", nullptr), kDialogTagExit);
}

void PLXBaseLayer::onResultDialog(kit::Ref* object) {
    auto* value = dynamic_cast<NotificationDialogValue*>(object);
    if (!value) return;
    kit::log("BaseLayer: onResultDialog(%ld, %s)", value->getTag(), value->getIsOk() ? "true" : "false");
    // Answers to other dialogs come through the same notification, so the tag is compared before
    // leaving.
    if (value->getTag() == kDialogTagExit && value->getIsOk()) OsUtils::sharedUtils()->runExit();
}
