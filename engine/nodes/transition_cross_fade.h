#pragma once
// The old scene fades out over the new one: both are drawn into off-screen targets each frame
// and mixed, so overlapping nodes inside a scene fade as one picture.

#include "nodes/transition_scene.h"

namespace kit {

class RenderTarget;

class TransitionCrossFade : public TransitionScene {
public:
    /// A cross-fade of seconds into inScene; autoreleased, null without a scene.
    static TransitionCrossFade* create(float seconds, Scene* inScene);
    ~TransitionCrossFade() override;

    void onExit() override;
    /// Draws the new scene, then the old one over it with opacity 1 - progress.
    void visit(Renderer* renderer, const AffineTransform& parentToWorld) override;

protected:
    TransitionCrossFade() = default;

private:
    bool ensureTargets(int pixelsWide, int pixelsHigh);
    RenderTarget* inTarget_ = nullptr;
    RenderTarget* outTarget_ = nullptr;
};

}  // namespace kit
