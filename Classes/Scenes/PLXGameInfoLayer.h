#pragma once
// The head-up display of a run: the height (and, in the time attack, the time) in score labels,
// the mode badge, the jump and pause buttons and the start / finish / game-over banners. It is
// the layer the player touches: a touch low on the screen makes the play field jump, and the
// first one starts the run. The back key pauses the run while it is loading or playing.

#include "GameDefines.h"
#include "Scenes/PLXBaseLayer.h"

#include "base/geometry.h"

#include <string>

class PLXGameScene;
class PLXGameMainLayer;
class ScoreLabelSprite;

namespace kit {
class MenuItem;
class Sprite;
class Touch;
}  // namespace kit

/// Tags of the display's children.
enum PLXGameInfoLayerTag : int {
    kGameInfoTagMainLabel = 2,      ///< the height (or the time) in the top-right corner
    kGameInfoTagHeightLabel = 3,    ///< the height under the time (time attack only)
    kGameInfoTagPauseMenu = 8,      ///< the menu holding the pause item
    kGameInfoTagPauseItem = 9,      ///< the pause item inside the menu
    kGameInfoTagJumpUp = 103,       ///< jump button, released picture
    kGameInfoTagJumpDown = 104,     ///< jump button, pressed picture
    kGameInfoTagBanner = 202,       ///< the banner being played (also its z-order)
};

class PLXGameInfoLayer : public PLXBaseLayer {
public:
    /// A new display (autoreleased); null if initialisation fails. The scene then sets scene
    /// and mainLayer.
    static PLXGameInfoLayer* create();

    /// Builds the labels, buttons and badge for the active mode and schedules onUpdate.
    bool init() override;
    /// Enters as a PLXBaseLayer, then takes touches one by one at priority 0, swallowing.
    void onEnter() override;
    /// Gives up the touches, then leaves as a PLXBaseLayer.
    void onExit() override;
    /// Registers as a targeted, swallowing delegate at priority 0.
    void registerWithTouchDispatcher() override;

    // --- banners ------------------------------------------------------------------------------
    /// The start banner (start of the run, continue); fades out by itself after 1 s.
    void showLabelStart();
    /// The finish banner (time attack reached 100 m), then the scene's result.
    void showLabelFinish();
    /// The game-over banner, then the scene's result.
    void showLabelGameover();
    /// Plays the start banner's out animation.
    void onShowLabelStartEnded();
    /// Plays the finish or game-over banner's out animation.
    void onShowLabelGameoverEnded();
    /// The end banner has played: the scene shows the result.
    void onShowLabelFinishEnded();

    // --- run --------------------------------------------------------------------------------
    /// Holds the timers and actions of the layer and of each direct child.
    void pauseGame();
    /// Releases what pauseGame held.
    void resumeGame();
    /// After a continue: no jump touch is down, the jump button is up.
    void continueGame();
    /// Hides the pause button for the rest of the scene (end of the run).
    void hidePauseButton();
    /// Stores a height (metres) as the shown height.
    void updateScore(double height);
    /// Shows the jump button released (up) or pressed (!up).
    void updateActBtn(bool up);
    /// The pause item: effect 0, then the scene pauses.
    void onBackClicked(kit::MenuItem* item);
    /// Every 0.03 s: labels from the play field, jump button opacity by the player's height on screen.
    void onUpdate(float dt);

    // --- input ------------------------------------------------------------------------------
    /// Claims a touch at most 150 points above the bottom while playing and no jump touch is
    /// down: starts the field if needed and asks it to jump.
    bool onTouchBegan(kit::Touch* touch) override;
    /// Nothing.
    void onTouchMoved(kit::Touch* touch) override;
    /// The jump touch lifted: button up again.
    void onTouchEnded(kit::Touch* touch) override;
    /// The jump touch was cancelled: button up again.
    void onTouchCancelled(kit::Touch* touch) override;
    /// Paused or over: the exit question; otherwise the run pauses.
    void keyBackClicked() override;

    /// The main label (tag 2), or null.
    ScoreLabelSprite* getMainLabel() const;
    /// The height label (tag 3), or null.
    ScoreLabelSprite* getHeightLabel() const;

    // Fields, in the game's order. Public: the scene sets the two pointers.
    /// The height last read from the play field (metres).
    double shownHeight = 0.0;
    /// The centre of the window (design points).
    kit::Vec2 centre;
    /// A jump touch is down.
    bool isJumpHeld = false;
    /// The play scene (not owned); set by the scene.
    PLXGameScene* scene = nullptr;
    /// The play field (not owned); set by the scene.
    PLXGameMainLayer* mainLayer = nullptr;

    /// Highest touch that still jumps (design points above the bottom).
    static constexpr float kJumpAreaTop = 150.f;
    /// Seconds between two refreshes of the labels.
    static constexpr float kUpdateInterval = 0.03f;

protected:
    PLXGameInfoLayer() = default;

private:
    /// Replaces the banner (tag 202) with a new one of skeletonFile playing inAnimation.
    kit::Node* playBanner(const char* skeletonFile, const char* inAnimation);
    /// Sets the out animation on the banner (tag 202), if there is one.
    void playBannerOut(const char* outAnimation);
    GameState sceneState() const;
};
