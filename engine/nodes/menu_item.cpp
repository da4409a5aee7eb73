/*
 * Holds a callback with enabled and selected flags, and lets pictures follow those flags. The
 * pictures are ordinary children of the item, and after each change of state or picture one
 * routine decides which is visible. The variant built from image files only loads sprites and then
 * takes the same setup path.
 */
#include "nodes/menu_item.h"

#include "base/log.h"
#include "nodes/sprite.h"

namespace kit {

namespace {
// Tags of the pictures inside an item.
constexpr int kNormalTag = 1, kSelectedTag = 2, kDisabledTag = 3;
}  // namespace

MenuItem::MenuItem() {
    // The position is the item's centre, and the cascades carry its tint and opacity to the
    // pictures, which are children.
    anchorPoint_ = Vec2(0.5f, 0.5f);
    cascadeColor_ = cascadeOpacity_ = true;
}

MenuItem* MenuItem::create(const MenuCallback& callback) {
    auto* m = new MenuItem();
    return autoreleasedOrNull(m, m->initWithCallback(callback));
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init()) return false;
    callback_ = callback;
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    retain();  // the callback may remove the item (a scene change)
    // A copy is called because the callback may replace callback_ through setCallback, which would
    // destroy the function while it runs.
    MenuCallback cb = callback_;
    cb(this);
    release();
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

// --- MenuItemSprite ----------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    auto* m = new MenuItemSprite();
    return autoreleasedOrNull(m, m->initWithNormalSprite(normal, selected, disabled, callback));
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    if (!normal || !initWithCallback(callback)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// The slot is a plain pointer; the child list keeps the picture alive. A refused picture leaves
// the slot and the old picture as they were. One node cannot fill two slots: after it becomes the
// normal picture it has a parent, so offering it as the selected one is refused and the normal
// picture serves both states.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    if (slot == image) return;
    if (image) {
        if (image->getParent()) {
            log("MenuItemSprite: a picture that already has a parent was refused");
            return;
        }
        addChild(image, 0, tag);
        // The picture's lower-left corner meets the item's, so the normal picture lines up with
        // the touch rectangle.
        image->setAnchorPoint(Vec2(0.f, 0.f));
        image->setPosition(Vec2(0.f, 0.f));
    }
    if (slot) removeChild(slot, true);
    slot = image;
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normalImage_, image, kNormalTag);
    // Setting null keeps the previous content size, so the item can still be hit.
    if (normalImage_) setContentSize(normalImage_->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selectedImage_, image, kSelectedTag); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabledImage_, image, kDisabledTag); }

void MenuItemSprite::updateImagesVisibility() {
    // Without a picture for the state, the normal picture stands in.
    Node* shown = normalImage_;
    // Disabled outranks selected: a disabled item without a disabled picture shows the normal one
    // even while its selected flag is set.
    if (!enabled_ && disabledImage_) shown = disabledImage_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Node* n : {normalImage_, selectedImage_, disabledImage_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    // The flag has to change first, since the visibility update reads it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// --- MenuItemImage -----------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const MenuCallback& callback) {
    return create(normalFile, selectedFile, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, const MenuCallback& callback) {
    Sprite* normal = Sprite::create(normalFile);
    // Only the normal picture is required; a null selected or disabled sprite just leaves that
    // slot empty.
    if (!normal) return nullptr;
    Sprite* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    Sprite* disabled = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
    auto* m = new MenuItemImage();
    return autoreleasedOrNull(m, m->initWithNormalSprite(normal, selected, disabled, callback));
}

}  // namespace kit
