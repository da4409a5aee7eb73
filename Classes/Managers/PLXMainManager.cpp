/*
 * Hands out the two singletons; callers see the sound manager only as a PLXSoundBaseManager.
 */
#include "Managers/PLXMainManager.h"

#include "Managers/PLXGameManager.h"
#include "Managers/PLXSoundManager.h"

PLXGameManager* PLXMainManager::getGameManager() {
    return PLXGameManager::sharedInstance();
}

PLXSoundBaseManager* PLXMainManager::getSoundManager() {
    return PLXSoundManager::sharedInstance();
}
