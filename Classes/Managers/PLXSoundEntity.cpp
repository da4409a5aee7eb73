/*
 * Builds sound table rows as autoreleased objects, so a caller that wants to keep one must hold a
 * reference.
 */
#include "Managers/PLXSoundEntity.h"

PLXSoundEntity* PLXSoundEntity::create() {
    auto* row = new PLXSoundEntity();
    row->autorelease();
    return row;
}

PLXSoundEntity* PLXSoundEntity::createWithFileName(const std::string& fileName) {
    PLXSoundEntity* row = create();
    row->setFileName(fileName);
    return row;
}

