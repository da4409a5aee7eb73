#pragma once
// The touch rule of a run until the head-up display takes it over: a touch at most 150 points
// above the bottom, while the run is playing and no other jump touch is down, starts the play
// field if needed and asks it for a jump. Touches above that line pass on to other handlers.

#include "nodes/layer.h"

#include <functional>

class PLXGameScene;

namespace skyhop {

class PlayTouchLayer : public kit::Layer {
public:
    /// The highest touch, in design points above the bottom edge, that jumps.
    static constexpr float kJumpAreaTop = 150.f;

    /// A layer that drives scene's play field (not owned); null if scene is null.
    static PlayTouchLayer* create(PLXGameScene* scene);

    bool initWithScene(PLXGameScene* scene);
    bool onTouchBegan(kit::Touch* touch) override;
    void onTouchEnded(kit::Touch* touch) override;
    void onTouchCancelled(kit::Touch* touch) override;
    void keyBackClicked() override;

    /// Whether a jump touch is down.
    bool isJumpHeld() const { return jumpHeld_; }
    /// Touches that asked for a jump.
    unsigned getJumpTouches() const { return jumpTouches_; }

    /// Called for the back key (the program quits for now).
    std::function<void()> onBack;
    /// Called for a touch anywhere once the run is over (the program may start another run).
    std::function<void()> onTouchAfterRun;

private:
    PLXGameScene* scene_ = nullptr;
    bool jumpHeld_ = false;
    unsigned jumpTouches_ = 0;
};

}  // namespace skyhop
