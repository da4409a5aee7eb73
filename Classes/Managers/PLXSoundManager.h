#pragma once
// The game's sound tables: nine effects, no music.

#include "Managers/PLXSoundBaseManager.h"

/// Effect ids.
enum SoundEffectId : int {
    kSoundEffSelect = 0,     ///< every button tap
    kSoundEffCancel = 1,
    kSoundEffBeep = 2,       ///< a locked mode
    kSoundEffStart = 3,
    kSoundEffStop = 4,       ///< the 100 m goal
    kSoundEffHandclap = 5,   ///< a new best
    kSoundEffJump = 6,       ///< a wall kick
    kSoundEffDrop = 7,       ///< falling off
    kSoundEffRank = 8,       ///< the rank image on the result panel
};

class PLXSoundManager : public PLXSoundBaseManager {
public:
    /// The single instance (created on first use, never destroyed).
    static PLXSoundManager* sharedInstance();

protected:
    PLXSoundManager();
};
