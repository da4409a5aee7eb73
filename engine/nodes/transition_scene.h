#pragma once
// A scene that plays while one scene replaces another (Director::replaceScene). The outgoing
// scene starts leaving (onExitTransitionDidStart) and the incoming one enters (onEnter) when the
// transition begins; both keep running and are drawn, the incoming one on top. After the
// duration the incoming scene becomes the running scene: the outgoing one gets onExit and
// cleanup, the incoming one onEnterTransitionDidFinish. Touches are not dispatched meanwhile.
// This base class cuts from one scene to the other at the end; subclasses such as the cross-fade
// draw the progress (visit, getProgress).

#include "nodes/scene.h"

namespace kit {

class TransitionScene : public Scene {
public:
    /// A transition of seconds into inScene; autoreleased, null without a scene.
    static TransitionScene* create(float seconds, Scene* inScene);
    bool initWithDuration(float seconds, Scene* inScene);
    ~TransitionScene() override;

    /// The scene coming in.
    Scene* getInScene() const { return inScene_; }
    /// The scene going out (set when the transition starts; null when nothing ran before).
    Scene* getOutScene() const { return outScene_; }
    /// Seconds the transition lasts.
    float getDuration() const { return duration_; }
    /// 0 at the start, 1 at the end.
    float getProgress() const { return progress_; }
    /// Whether the incoming scene is drawn over the outgoing one (default true).
    virtual bool isInSceneOnTop() const { return true; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    /// Draws both scenes in order.
    void visit(Renderer* renderer, const AffineTransform& parentToWorld) override;

    /// Ends the transition now: the incoming scene takes over at the next scene change.
    void finish();
    /// The Director hands over the running scene when the transition starts.
    void setOutScene(Scene* scene);

protected:
    TransitionScene() = default;
    /// Called every frame with the new progress (0..1).
    virtual void onProgress(float progress) {}

    Scene* inScene_ = nullptr;
    Scene* outScene_ = nullptr;
    float duration_ = 0.f;
    double elapsed_ = 0.0;
    float progress_ = 0.f;
    bool finished_ = false;
};

}  // namespace kit
