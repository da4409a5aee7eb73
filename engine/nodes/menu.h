#pragma once
// A layer of menu items. A touch that comes down on an enabled, visible item is claimed
// (swallowed) and selects it (its selected picture shows); moving the finger selects whichever
// item is under it; lifting the finger activates the item under it, if any. A touch that hits no
// item is left to the delegates below. Touch priority -128 unless set otherwise. Placed at the
// window centre by default; items are positioned relative to the menu's origin.

#include "nodes/layer.h"

#include <vector>

namespace kit {

class MenuItem;

class Menu : public Layer {
public:
    /// The priority of menus unless set otherwise (lower values see touches first).
    static constexpr int kDefaultTouchPriority = -128;

    /// A menu of items (null entries are skipped); autoreleased.
    static Menu* create(const std::vector<MenuItem*>& items);
    template <typename... I>
    static Menu* create(MenuItem* first, I*... rest) {
        return create(std::vector<MenuItem*>{first, rest...});
    }
    static Menu* create();
    bool initWithItems(const std::vector<MenuItem*>& items);

    /// A disabled menu claims no touch (its items stay as they are).
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

    /// The enabled, visible item under a world point, topmost first; null if none.
    MenuItem* itemForLocation(const Vec2& worldPoint) const;
    /// The item being pressed, or null.
    MenuItem* getSelectedItem() const { return selectedItem_; }

protected:
    Menu() = default;
    bool ancestorsVisible() const;

    bool enabled_ = true;
    bool tracking_ = false;
    MenuItem* selectedItem_ = nullptr;  // a child, not retained separately
};

}  // namespace kit
