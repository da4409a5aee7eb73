#include "Scenes/MenuParts.h"

#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"

#include "core/director.h"
#include "nodes/scene.h"
#include "nodes/sprite.h"

kit::Sprite* menuFrameSprite(const std::string& name) {
    kit::Sprite* sprite = kit::Sprite::createWithSpriteFrameName(name);
    return sprite ? sprite : kit::Sprite::create();
}

kit::MenuItemSprite* menuFrameItem(const std::string& normal, const std::string& selected,
                                   const kit::MenuCallback& callback) {
    // Neither picture can be null here, because menuFrameSprite falls back to an empty sprite.
    return kit::MenuItemSprite::create(menuFrameSprite(normal), menuFrameSprite(selected), callback);
}

void changeMenuScene(kit::Scene* next, bool& transitioning) {
    if (!next) return;
    kit::Director::getInstance()->replaceScene(PLXMainManager::getGameManager()->getTransition(next));
    // The flag is set but not tested here, so callers check it before asking for a change.
    transitioning = true;
}
