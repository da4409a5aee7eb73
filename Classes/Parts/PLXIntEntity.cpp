#include "Parts/PLXIntEntity.h"

PLXIntEntity* PLXIntEntity::create() {
    return create(0);
}

PLXIntEntity* PLXIntEntity::create(int value) {
    auto* entity = new PLXIntEntity();
    if (entity->init(value)) {
        entity->autorelease();
        return entity;
    }
    delete entity;
    return nullptr;
}

bool PLXIntEntity::init(int v) {
    value = v;
    return true;
}
