/*
 * Builds a node as large as the window that ignores its anchor; if the base init fails, no size is
 * set.
 */
#include "nodes/scene.h"

#include "core/director.h"

namespace kit {

Scene::Scene() {
    ignoreAnchor_ = true;
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

Scene* Scene::create() {
    auto* s = new Scene();
    return autoreleasedOrNull(s, s->init());
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace kit
