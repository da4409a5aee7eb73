#pragma once
// Continues of the run in progress: one per run, granted after a rewarded video.

#include "Data/PLXInfoBaseEntity.h"

namespace kit {
class Array;
}

class ContinueInfoEntity : public PLXInfoBaseEntity {
public:
    /// A new autoreleased record (one continue left), or null if init fails.
    static ContinueInfoEntity* create();

    bool init() override;
    /// Continues left in the run in progress.
    virtual int getContinueCnt();
    /// Whether a continue has been used in the run in progress.
    virtual bool getIsContinue();
    /// Whether a continue is left.
    virtual bool canContinue();
    /// Uses up a continue if one is left; returns whether one was.
    virtual bool runContinue();
    /// Back to one continue, none used (every time the play scene is left or restarted).
    virtual void clearData();
    /// Has no effect.
    virtual void setData(int, int, kit::Array*, int, float);
    /// Always the empty object: the continue record is never saved.
    picojson::object getJsonObject() override;
    /// Has no effect: the continue record is never restored.
    void setJsonValue(picojson::value value) override;

    /// Continues left.
    int continueCnt = 1;
    /// A continue has been used.
    bool isContinue = false;

protected:
    ContinueInfoEntity() = default;
};
