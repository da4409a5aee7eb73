#pragma once
// The panel shown over the play field when a run ends: the score counts up, the mode's best, the
// rank earned, a new-record celebration (badge, confetti, hand clap), then the buttons: mode
// select, retry and, after a video, continue with its times-left badge. A share button posts a
// screenshot of the panel (with the title, without buttons) and a score comment.
//
// The play scene builds one panel per play scene (tag 5, z-order 5), sets its scene, and calls
// showResult at the end of every game-over display; after a continue it hides and reuses it.
//
// The panel is its own score label's delegate. The label keeps a counted reference to it, so the
// panel registers itself only while it is on the stage and clears the reference when it leaves:
// otherwise the panel and its label would keep each other alive after their scene is gone.

#include "nodes/layer.h"

#include "base/vector.h"
#include "Parts/ScoreLabelDelegate.h"

namespace kit {
class MenuItem;
class Ref;
}
class PLXGameScene;
class ScoreLabelSprite;

class PLXGameResultLayer : public kit::Layer, public ScoreLabelDelegate {
public:
    /// Tags of the children (each is also its z-order).
    enum Tag : int {
        kTagShade = 1,
        kTagConfetti1 = 2,
        kTagConfetti2 = 3,
        kTagBg = 11,
        kTagScore = 102,
        kTagBestScore = 103,
        kTagMenu = 300,
        kTagSnsMenu = 301,
        kTagTimesLeft = 303,
        kTagSnsButton = 311,
        kTagModeImage = 411,
        kTagRank = 413,
        kTagNewRecord = 414,
        kTagTitle = 501,
    };
    /// Menu tags of the result buttons.
    enum ButtonTag : int {
        kButtonMode = 0,
        kButtonRetry = 1,
        kButtonContinue = 2,
    };

    /// A panel with all its children; the caller sets the scene. Null if initialisation fails.
    static PLXGameResultLayer* create();
    ~PLXGameResultLayer() override;

    bool init() override;
    /// Enter as a layer, then become the score label's delegate.
    void onEnter() override;
    /// Stop being the score label's delegate, then leave as a layer.
    void onExit() override;

    /// The rank image of the run's score: delay 0.2 s, pop in over 0.25 s, then the rank sound.
    virtual void showRank();
    /// Sound effect 8.
    virtual void onShowRankSound();
    /// Scale 0 on every button of both lists.
    virtual void hideBtns();
    /// Every button pops in, 0.03 s apart within its list.
    virtual void showBtns();
    /// A result button: effect 0, then mode select (0), retry (1) or continue (2).
    virtual void onItemTapped(kit::Ref* item);
    /// The share button: screenshot without buttons, then the host's share with the score comment.
    virtual void onSnsTapped(kit::Ref* item);
    /// Builds the three result buttons (continue, retry, mode in the list).
    virtual void initBtns();
    /// Builds the share button when the platform offers sharing.
    virtual void initSnsBtns();
    /// Starts the reveal of the run that just ended.
    virtual void showResult();
    /// Shows the result menu with the continue rules, the times-left badge and the unlocks.
    virtual void showButton();
    /// showBtns().
    virtual void onShowResultEnded();
    /// The new-record celebration: record colour, badge, two confetti systems, review, hand clap.
    virtual void showBestScore();
    /// The score label's count-up ended: the celebration if due, then the buttons.
    void onScoreLabelEnded(ScoreLabelSprite* label) override;

    /// The owning play scene (not owned).
    PLXGameScene* getScene() const { return scene; }
    void setScene(PLXGameScene* s) { scene = s; }
    /// The score label (tag 102) and the best-score label (tag 103).
    ScoreLabelSprite* getScoreLabel() const;
    ScoreLabelSprite* getBestScoreLabel() const;
    /// The result buttons in the order continue, retry, mode.
    const kit::Vector<kit::MenuItem*>& getButtons() const { return buttons; }
    /// The share buttons (none or one).
    const kit::Vector<kit::MenuItem*>& getSnsButtons() const { return snsButtons; }
    /// The current result waits for its celebration.
    bool getIsNewRecord() const { return newRecord; }

    /// The rank image code of a rank: 1..7 give "08".."02", anything else "01".
    static const char* getRankCode(int rank);

protected:
    PLXGameResultLayer() = default;

    /// The current result is a new best to celebrate when the count-up ends.
    bool newRecord = false;
    /// The result buttons: continue, retry, mode.
    kit::Vector<kit::MenuItem*> buttons;
    /// The share buttons (zero or one).
    kit::Vector<kit::MenuItem*> snsButtons;

public:
    /// The owning play scene (not owned); set by the play scene after creating the panel.
    PLXGameScene* scene = nullptr;

private:
    /// Where the times-left badge rests (panel coordinates); its wiggle starts from here.
    kit::Vec2 timesLeftBase_;
};
