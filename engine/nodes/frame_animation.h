#pragma once
// A frame animation: sprite frames shown one after another (Animate plays it on a sprite).

#include "actions/action.h"
#include "base/vector.h"

namespace kit {

class Sprite;
class SpriteFrame;

class Animation : public Ref {
public:
    /// An empty animation with delayPerUnit seconds per frame; autoreleased.
    static Animation* create(float delayPerUnit = 0.f);
    /// An animation of frames (null entries skipped).
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit);

    /// Appends a frame (null is ignored).
    void addSpriteFrame(SpriteFrame* frame);
    /// Appends the cached frame of name, if there is one.
    void addSpriteFrameWithName(const std::string& name);
    const Vector<SpriteFrame*>& getFrames() const { return frames_; }
    /// Seconds each frame shows.
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    /// How many times Animate plays it (default 1).
    void setLoops(unsigned int loops) { loops_ = loops; }
    unsigned int getLoops() const { return loops_; }
    /// Whether Animate puts the sprite's first frame back when it stops.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    /// frames x delay x loops, seconds.
    float getDuration() const;

private:
    Animation() = default;
    Vector<SpriteFrame*> frames_;
    float delayPerUnit_ = 0.f;
    unsigned int loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

/// Plays an Animation on a Sprite target.
class Animate : public ActionInterval {
public:
    /// Null without an animation.
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }

protected:
    Animate() = default;
    Animation* animation_ = nullptr;
    SpriteFrame* originalFrame_ = nullptr;
    int shownIndex_ = -1;
};

}  // namespace kit
