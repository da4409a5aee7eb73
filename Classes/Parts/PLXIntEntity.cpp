/*
 * Boxes an int in a reference-counted object, so it can be held wherever a Ref is expected.
 */
#include "Parts/PLXIntEntity.h"

PLXIntEntity* PLXIntEntity::create() {
    return create(0);
}

PLXIntEntity* PLXIntEntity::create(int value) {
    auto* entity = new PLXIntEntity();
    return kit::autoreleasedOrNull(entity, entity->init(value));
}

bool PLXIntEntity::init(int v) {
    value = v;
    return true;
}
