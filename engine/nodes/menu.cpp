/*
 * Runs one finger at a time over a set of items. A touch that begins on an item starts tracking,
 * and the move, end and cancel handlers do nothing unless tracking is on. They share one hit test
 * and one unowned pointer to the highlighted item, which has to be cleared before that item leaves
 * the menu.
 */
#include "nodes/menu.h"

#include "core/director.h"
#include "input/touch.h"
#include "nodes/menu_item.h"

namespace kit {

Menu* Menu::create() { return create(std::vector<MenuItem*>{}); }

Menu* Menu::create(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    return autoreleasedOrNull(m, m->initWithItems(items));
}

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    touchEnabled_ = true;
    touchMode_ = TouchMode::OneByOne;
    touchPriority_ = kDefaultTouchPriority;
    swallowsTouches_ = true;
    cascadeColor_ = cascadeOpacity_ = true;
    const Size win = Director::getInstance()->getWinSize();
    setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    // z grows only for real entries: {A, null, B} gives A 0 and B 1, so B wins where they overlap.
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    return true;
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Tracking stays on, so a menu enabled again during the same touch can pick up an item on the
    // next move.
    if (!enabled && selectedItem_) {
        selectedItem_->unselected();
        selectedItem_ = nullptr;
    }
}

bool Menu::ancestorsVisible() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForLocation(const Vec2& worldPoint) const {
    // rect() is in the menu's own space, so one conversion of the point serves every item.
    const Vec2 local = convertToNodeSpace(worldPoint);
    // Children are sorted lazily; without this the backward walk could meet a covered item first.
    const_cast<Menu*>(this)->sortAllChildren();
    // Topmost (drawn last) first.
    for (size_t i = children_.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItem*>(children_.at(i));
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A second finger is refused while the first is tracked.
    if (tracking_ || !enabled_ || !isRunning() || !ancestorsVisible()) return false;
    MenuItem* item = itemForLocation(touch->getLocation());
    if (!item) return false;
    selectedItem_ = item;
    tracking_ = true;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!tracking_) return;
    MenuItem* item = enabled_ ? itemForLocation(touch->getLocation()) : nullptr;
    if (item == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    // Fire only on release over the item the finger is on now.
    MenuItem* item = enabled_ ? itemForLocation(touch->getLocation()) : nullptr;
    // State is cleared before the callback, which therefore finds the menu idle. If the finger
    // lifts over an item other than the highlighted one, neither fires.
    MenuItem* pressed = selectedItem_;
    selectedItem_ = nullptr;
    if (pressed) pressed->unselected();
    if (item && item == pressed) {
        retain();  // the callback may tear the menu down
        item->activate();
        release();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
}

void Menu::onExit() {
    if (tracking_) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = nullptr;
        tracking_ = false;
    }
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    if (child && child == selectedItem_) {
        selectedItem_ = nullptr;  // the touch goes on, tracking nothing
    }
    Layer::removeChild(child, cleanup);
}

}  // namespace kit
