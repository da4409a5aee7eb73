#pragma once
// Mode-independent flags of the player: sound, unlocks, review, how-to.

#include "Data/PLXInfoBaseEntity.h"

/// Member keys of the common record in the save text.
extern const char* const DEFAULTS_KEY_IS_SOUND;
extern const char* const DEFAULTS_KEY_IS_EXPLAIN;
extern const char* const DEFAULTS_KEY_IS_SNS_POSTED;
extern const char* const DEFAULTS_KEY_IS_REVIEW;
extern const char* const DEFAULTS_KEY_IS_OVER_100M;
extern const char* const DEFAULTS_KEY_IS_OVER_500M;
extern const char* const DEFAULTS_KEY_IS_UPDATE_1_3_0;

class PLXCommonInfoEntity : public PLXInfoBaseEntity {
public:
    /// A new autoreleased record with the defaults (or null if init fails).
    static PLXCommonInfoEntity* create();

    /// The seven saved flags as JSON booleans.
    picojson::object getJsonObject() override;
    /// Takes each saved flag whose member is a boolean; isHowtoBeforePlay is never touched.
    void setJsonValue(picojson::value value) override;

    /// Sound on (the title's switch; read at every play call).
    bool isSound = true;
    /// The how-to screen has been shown once before a first run.
    bool isExplain = false;
    /// Stored and restored only.
    bool isSnsPosted = false;
    /// The review prompt has been shown.
    bool isReview = false;
    /// The time attack is unlocked (normal best reached 100 m).
    bool isOver100m = false;
    /// The hard mode is unlocked (normal best reached 500 m).
    bool isOver500m = false;
    /// Stored and restored only.
    bool isUpdate1_3_0 = false;
    /// The how-to screen was opened on the way to a first run (not saved).
    bool isHowtoBeforePlay = false;

protected:
    PLXCommonInfoEntity() = default;
};
