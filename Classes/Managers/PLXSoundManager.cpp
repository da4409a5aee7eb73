/*
 * Fills the effect table once, when sharedInstance() first runs, pairing each id with a name
 * without extension. The same first call sets the audio engine's effects volume to 0.8, which a
 * later call does not repeat.
 */
#include "Managers/PLXSoundManager.h"

#include "audio/audio_engine.h"

PLXSoundManager* PLXSoundManager::sharedInstance() {
    static PLXSoundManager* instance = new PLXSoundManager();
    return instance;
}

PLXSoundManager::PLXSoundManager() {
    kit::AudioEngine::getInstance()->setEffectsVolume(0.8f);
    addEffect(kSoundEffSelect, "cmm_select");
    addEffect(kSoundEffCancel, "cmm_cancel");
    addEffect(kSoundEffBeep, "cmm_beep");
    addEffect(kSoundEffStart, "game_start");
    addEffect(kSoundEffStop, "game_stop");
    addEffect(kSoundEffHandclap, "game_handclap");
    addEffect(kSoundEffJump, "game_jump");
    addEffect(kSoundEffDrop, "game_drop");
    addEffect(kSoundEffRank, "game_rank");
}
