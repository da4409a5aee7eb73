/*
 * Turns sound ids into file names through two tables and passes them to the shared audio engine.
 * The play methods check the player's setting first, then look up the row, and an unknown id stays
 * silent. Two separate flags remember who paused the music, so each resume method undoes only its
 * own pause.
 */
#include "Managers/PLXSoundBaseManager.h"

#include "Data/PLXCommonInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "audio/audio_engine.h"
#include "base/autorelease_pool.h"

const char* const SOUND_EXT_MP3 = ".mp3";
const char* const SOUND_EXT_CAF = ".caf";

namespace {

bool isSoundOn() {
    // Read afresh at each play request, so a changed setting counts from the next sound on; it
    // does not stop music already playing.
    return PLXMainManager::getGameManager()->commonEt->isSound;
}

PLXSoundEntity* findRow(const kit::Vector<PLXSoundEntity*>& rows, int id) {
    for (PLXSoundEntity* row : rows) {
        // With duplicate ids the row added first wins and later ones are never reached.
        if (row->getId() == id) return row;
    }
    return nullptr;
}

}  // namespace

void PLXSoundBaseManager::setEffVolume(float volume) {
    kit::AudioEngine::getInstance()->setEffectsVolume(volume);
}

void PLXSoundBaseManager::setBgmVolume(float volume) {
    kit::AudioEngine::getInstance()->setBackgroundMusicVolume(volume);
}

void PLXSoundBaseManager::playEff(int id) {
    if (!isSoundOn()) return;
    if (PLXSoundEntity* row = getSoundEntity(id)) {
        kit::AudioEngine::getInstance()->playEffect(row->getFileName(), false);
    }
}

void PLXSoundBaseManager::playBgm(int id) {
    if (!isSoundOn()) return;
    if (PLXSoundEntity* row = getSoundBgmEntity(id)) {
        kit::AudioEngine::getInstance()->playBackgroundMusic(row->getFileName(), true);
    }
}

void PLXSoundBaseManager::stopBgm() {
    kit::AudioEngine* audio = kit::AudioEngine::getInstance();
    if (audio->isBackgroundMusicPlaying()) audio->stopBackgroundMusic(false);
    // Without this, a later resume call would ask the engine to resume music that was stopped on
    // purpose.
    bgmPaused = false;
    bgmPausedForHome = false;
}

void PLXSoundBaseManager::pauseBgm() {
    kit::AudioEngine* audio = kit::AudioEngine::getInstance();
    if (audio->isBackgroundMusicPlaying()) {
        audio->pauseBackgroundMusic();
        bgmPaused = true;
    }
}

void PLXSoundBaseManager::resumeBgm() {
    if (bgmPaused) {
        kit::AudioEngine::getInstance()->resumeBackgroundMusic();
        bgmPaused = false;
    }
}

void PLXSoundBaseManager::pauseAudioForHome() {
    kit::AudioEngine* audio = kit::AudioEngine::getInstance();
    // Music that pauseBgm() has already silenced, and that the engine reports as not playing,
    // leaves this flag unset, so returning to the game does not end the pause panel's silence.
    if (audio->isBackgroundMusicPlaying()) {
        audio->pauseBackgroundMusic();
        bgmPausedForHome = true;
    }
}

void PLXSoundBaseManager::resumeAudioForHome() {
    if (bgmPausedForHome) {
        kit::AudioEngine::getInstance()->resumeBackgroundMusic();
        bgmPausedForHome = false;
    }
}

bool PLXSoundBaseManager::isPlayBgm() {
    return kit::AudioEngine::getInstance()->isBackgroundMusicPlaying();
}

void PLXSoundBaseManager::preloadSound() {
    kit::AudioEngine* audio = kit::AudioEngine::getInstance();
    // The sound setting is not consulted, so the files are ready if the player turns sound on
    // later.
    for (PLXSoundEntity* row : effects) audio->preloadEffect(row->getFileName());
    for (PLXSoundEntity* row : bgms) audio->preloadBackgroundMusic(row->getFileName());
}

void PLXSoundBaseManager::unloadSounds() {
    kit::AudioEngine* audio = kit::AudioEngine::getInstance();
    // The table rows stay, so the ids still resolve and preloadSound() can load the files again.
    for (PLXSoundEntity* row : effects) audio->unloadEffect(row->getFileName());
}

PLXSoundEntity* PLXSoundBaseManager::getSoundEntity(int id) {
    return findRow(effects, id);
}

PLXSoundEntity* PLXSoundBaseManager::getSoundBgmEntity(int id) {
    return findRow(bgms, id);
}

void PLXSoundBaseManager::addEffect(int id, const char* name) {
    kit::AutoreleasePool pool;  // the table keeps the only reference
    PLXSoundEntity* row = PLXSoundEntity::createWithFileName(std::string(name) + SOUND_EXT_MP3);
    row->setId(id);
    // Has to happen before the pool goes out of scope, as the table's reference is what keeps the
    // row alive after that. A name of "jump" is stored as "jump.mp3".
    effects.pushBack(row);
}

