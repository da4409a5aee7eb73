#pragma once
// The record of one game mode: runs played, best, total and the score last submitted.

#include "Data/PLXInfoBaseEntity.h"

class PLXScoreInfoEntity : public PLXInfoBaseEntity {
public:
    /// A new autoreleased record with the defaults (or null if init fails).
    static PLXScoreInfoEntity* create();

    bool init() override;
    /// The five saved members as JSON numbers.
    picojson::object getJsonObject() override;
    /// Takes the numeric members of an object; ints round halves away from zero.
    void setJsonValue(picojson::value value) override;

    /// Records one run: lastScore, playCount and, for a positive score, total and best.
    void updateScore(double score);
    /// Accepts score as submitted when it improves on submittedScore (logs either way).
    void updateSubmittedScore(double score);
    /// The score worth submitting: the best when it beats what was submitted, else the last.
    double getSubmitScore();

    /// 1: a higher score is better ("DESC"); 0: a lower score is better ("ASC").
    int order = 0;
    /// Number of recorded runs.
    int playCount = 0;
    /// Best score (metres or seconds); with order 0 the value 0 means no best yet.
    double highScore = 0;
    /// Sum of all positive recorded scores.
    double totalScore = 0;
    /// Score last accepted by updateSubmittedScore ("submitedScore" in the save text).
    double submittedScore = 0;
    /// Stored and restored only.
    int maxCombo = 0;
    /// Score of the last recorded run (not saved).
    double lastScore = 0;

protected:
    PLXScoreInfoEntity() = default;
};
