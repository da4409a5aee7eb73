#pragma once
// Where the rest of the game reaches the single managers.

class PLXGameManager;
class PLXSoundBaseManager;

class PLXMainManager {
public:
    /// The shared game manager (created on first use).
    static PLXGameManager* getGameManager();
    /// The shared sound manager (created on first use).
    static PLXSoundBaseManager* getSoundManager();
};
