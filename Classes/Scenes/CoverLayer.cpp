/*
 * Covers the screen with a dark sheet that takes touches and turns an indicator above it. The
 * sheet is the picture of a screen-sized menu item, so the menu system does the blocking. init
 * builds both children and starts the endless turning action once; showing and hiding then only
 * toggle visibility, the menu's enabled state and whether the indicator is paused.
 */
#include "Scenes/CoverLayer.h"

#include "Utils/Utils.h"

#include "actions/action_composite.h"
#include "actions/action_instant.h"
#include "actions/action_interval.h"
#include "core/action_manager.h"
#include "core/director.h"
#include "nodes/layer_color.h"
#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/sprite.h"

#include <climits>

CoverLayer* CoverLayer::create() {
    auto* layer = new CoverLayer();
    return kit::autoreleasedOrNull(layer, layer->init());
}

bool CoverLayer::init() {
    if (!kit::Layer::init()) return false;
    const kit::Size screen = Utils::getScreenSize();

    kit::LayerColor* sheet = kit::LayerColor::create(kit::Color4B(0, 0, 0, 128), screen.width, screen.height);
    sheet->setAnchorPoint(kit::Vec2(0, 0));
    // The sheet serves as the normal picture, which gives the item the size of the whole screen.
    kit::MenuItemSprite* item =
        kit::MenuItemSprite::create(sheet, nullptr, [this](kit::MenuItem* it) { onCoverClicked(it); });
    if (!item) return false;
    item->setAnchorPoint(kit::Vec2(0, 0));
    item->setPosition(0, 0);
    kit::Menu* menu = kit::Menu::create(item);
    if (!menu) return false;
    menu->setPosition(0, 0);
    menu->setAnchorPoint(kit::Vec2(0, 0));
    menu->setTouchPriority(kCoverTouchPriority);
    addChild(menu, 1, kTagMenu);

    // Without its picture the cover still blocks touches; it just shows no indicator.
    kit::Sprite* indicator = kit::Sprite::createWithSpriteFrameName("cmm_indicator.png");
    if (!indicator) indicator = kit::Sprite::create();
    indicator->setPosition(Utils::getCenterPos());
    addChild(indicator, 2, kTagIndicator);
    // Each pass waits 0.1 s and turns one step. UINT_MAX passes last more than thirteen years, so
    // the action never ends in practice.
    indicator->runAction(kit::Repeat::create(
        kit::Sequence::create(kit::DelayTime::create(0.1f), kit::CallFunc::create([this] { onIndicatorUpdate(); })),
        UINT_MAX));

    // This also pauses the action started just above, so nothing turns before the first showCover.
    hideCover();
    return true;
}

void CoverLayer::showCover() {
    // Start from the hidden state so that a second show does not resume the indicator twice.
    hideCover();
    if (auto* menu = dynamic_cast<kit::Menu*>(getChildByTag(kTagMenu))) {
        menu->setVisible(true);
        menu->setEnabled(true);
    }
    if (kit::Node* indicator = getChildByTag(kTagIndicator)) {
        indicator->setVisible(true);
        indicator->resumeSchedulerAndActions();
    }
}

void CoverLayer::hideCover() {
    if (auto* menu = dynamic_cast<kit::Menu*>(getChildByTag(kTagMenu))) {
        menu->setVisible(false);
        menu->setEnabled(false);
    }
    if (kit::Node* indicator = getChildByTag(kTagIndicator)) {
        indicator->setVisible(false);
        indicator->pauseSchedulerAndActions();
    }
}

void CoverLayer::onIndicatorUpdate() {
    // At 30 degrees a step, twelve steps make a full turn in 1.2 s.
    if (kit::Node* indicator = getChildByTag(kTagIndicator)) indicator->setRotation(indicator->getRotation() + 30.f);
}

void CoverLayer::onCoverClicked(kit::MenuItem*) {}

bool CoverLayer::isCoverShown() const {
    // The menu's visibility is the only record of the state, so showCover and hideCover must keep
    // changing it.
    const kit::Node* menu = getChildByTag(kTagMenu);
    return menu && menu->isVisible();
}
