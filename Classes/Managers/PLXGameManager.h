#pragma once
// The single holder of the player's records, the active mode and the game-wide rules on them:
// the save text with its tamper marker, unlocks, ranks, leaderboards, sharing and the frame loop.

#include "GameDefines.h"

#include <mutex>
#include <string>

namespace kit {
class Scene;
}

class PLXCommonInfoEntity;
class PLXScoreInfoEntity;
class ContinueInfoEntity;

class PLXGameManager {
public:
    /// The process-wide manager (created on first use, never destroyed).
    static PLXGameManager* sharedInstance();

    /// Builds the five records with their identities; the game itself uses sharedInstance().
    PLXGameManager();
    virtual ~PLXGameManager();
    PLXGameManager(const PLXGameManager&) = delete;
    PLXGameManager& operator=(const PLXGameManager&) = delete;

    // --- records and save text ----------------------------------------------------------------
    /// The tamper marker of text (the caller appends the salt): 16 lowercase hex digits of its
    /// 64-bit FNV-1a digest.
    virtual std::string getHashString(std::string text);
    /// The continue record of the run in progress.
    virtual ContinueInfoEntity* getContinueEt() const;
    /// Replaces record contents from the settings store; defaults stay on empty, tampered or
    /// broken data.
    virtual void loadData();
    /// Writes all records to the settings store as one text with its marker, and flushes it.
    virtual void saveData();
    /// Opens the host's leaderboard view.
    virtual void showRankView();
    /// Sends the bests of mode (kGameModeAll: every board) and the total to the leaderboards.
    virtual void submitRankData(GameMode mode);
    /// Opens the host's store review view.
    virtual void showReviewView();

    /// The record of mode: normal, hard, time attack; null for any other value.
    PLXScoreInfoEntity* getScoreEt(GameMode mode);
    /// getScoreEt(activeMode).
    PLXScoreInfoEntity* getActiveScoreEt();
    /// Normal plus hard totals (metres); the time attack never counts.
    double getTotalScore();
    /// Runs recorded in all three modes.
    int getPlayCount();

    // --- progress rules -----------------------------------------------------------------------
    /// Unlocks the time attack at a normal best of 100 m and the hard mode at 500 m, each with a
    /// one-button dialog; true when this call unlocked something (the caller saves).
    bool updateOverScore();
    /// Rank 1 (best) to 8 of score in mode; 0 for a mode that is not 1, 2 or 3.
    int getRank(GameMode mode, double score);
    /// getRank(activeMode, score).
    int getRankByActiveMode(double score);
    /// The review rule of the result panel: once the plays of all modes reach 20 and no review
    /// was asked yet, sets isReview, saves, then opens the review view. True when it did.
    bool updateReview();
    /// The share text: title, optionally mode and score, platform tag and store link, hash tag.
    std::string getScoreComment(bool withScore, bool withHash);
    /// A 0.2 s cross-fade to scene (autoreleased).
    kit::Scene* getTransition(kit::Scene* scene);
    /// The content scale factor x 0.5.
    float getScale();

    // --- frame loop ---------------------------------------------------------------------------
    /// Stops the frame loop for type unless it is already stopped (the first stopper holds it).
    /// Safe from any thread.
    void stopAnimation(kControlType type);
    /// Restarts the frame loop only if type is the reason that stopped it. Safe from any thread.
    void startAnimation(kControlType type);

    /// Who stopped the frame loop (kControlTypeNone while it runs). Guarded by the frame-loop lock.
    kControlType controlType = kControlTypeNone;
    /// Whether the frame loop runs. Guarded by the frame-loop lock.
    bool isAnimation = true;
    /// Mode-independent flags (owned).
    PLXCommonInfoEntity* commonEt = nullptr;
    /// Record of kGameModeNormal (owned).
    PLXScoreInfoEntity* normalScoreEt = nullptr;
    /// Record of kGameModeHard (owned).
    PLXScoreInfoEntity* hardScoreEt = nullptr;
    /// Record of kGameModeTime100m (owned).
    PLXScoreInfoEntity* timeScoreEt = nullptr;
    /// Continue record of the run in progress (one reference held).
    ContinueInfoEntity* continueEt = nullptr;
    /// The mode being played or last chosen; kGameModeNormal at every start, not saved.
    GameMode activeMode = kGameModeNormal;

    /// Settings-store key of the save text.
    static const char* const kKeyAppData;
    /// Settings-store key of its tamper marker.
    static const char* const kKeyHashAppData;
    /// The salt appended to the text before its marker is taken (the build's SKYHOP_SAVE_SALT).
    static const char* const kSaveSalt;
    /// Store links of the share text.
    static const char* const kShareLinkIos;
    static const char* const kShareLinkAndroid;

private:
    std::mutex animationMutex_;
};
