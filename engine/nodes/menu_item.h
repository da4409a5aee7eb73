#pragma once
// Menu items: a node that a Menu selects while a finger is on it and activates when the finger
// lifts on it. The callback gets the item.

#include "nodes/node.h"

#include <functional>
#include <string>

namespace kit {

class MenuItem;
/// Called with the item when it is activated.
using MenuCallback = std::function<void(MenuItem* item)>;

class MenuItem : public Node {
public:
    /// An item without picture; its content size is what the caller sets.
    static MenuItem* create(const MenuCallback& callback);
    bool initWithCallback(const MenuCallback& callback);

    /// Calls the callback (when enabled).
    virtual void activate();
    /// The finger came onto / left the item.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    /// A disabled item is never picked.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setCallback(const MenuCallback& callback) { callback_ = callback; }

    /// The item's content rectangle in its parent's space (what a touch must hit).
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem();
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

/// An item of up to three pictures (any nodes): normal, selected (shown while pressed) and
/// disabled. The content size is the normal picture's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normalImage_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabledImage_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    void replaceImage(Node*& slot, Node* image, int tag);
    void updateImagesVisibility();
    Node* normalImage_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabledImage_ = nullptr;
};

/// A MenuItemSprite of image files (resolved through FileUtils, "hd/" first).
class MenuItemImage : public MenuItemSprite {
public:
    /// Null if the normal image is unreadable; an empty selected name means none.
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const MenuCallback& callback);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, const MenuCallback& callback);

protected:
    MenuItemImage() = default;
};

}  // namespace kit
