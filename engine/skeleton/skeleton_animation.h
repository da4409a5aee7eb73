#pragma once
// The skeletal-animation node: a skeleton read from a JSON file and an atlas (shared through
// SkeletonDataCache), posed by animations on tracks and drawn as one textured quad per visible
// slot, in drawing order, from the atlas page.
//
// Units: the files are in hd pixels with y up. They are divided by the Director's content scale
// factor (2.0 in the game) into points and multiplied by the load scale, so a 64-pixel picture
// at load scale 1 is 32 points across. The skeleton's origin is the node's origin (the anchor
// point does not move it); the node's own position, scale (a negative x scale mirrors it),
// rotation, colour and opacity apply on top as for any node.
//
// Time: the node's per-frame update advances every track by dt times the time scale and poses
// the skeleton. update() may also be called directly: update(0) shows the pose at the current
// time at once, which is how a freshly set animation shows its first pose before the next frame.
// Pausing the node's scheduler (pauseSchedulerAndActions) stops the per-frame update.

#include "nodes/node.h"
#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_data.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

class SkeletonAnimation : public Node {
public:
    /// A node of a skeleton file and an atlas file at a load scale; null (and a log line) when
    /// either file is missing or broken or the scale is not a positive number.
    static SkeletonAnimation* create(const std::string& skeletonFile, const std::string& atlasFile,
                                     float scale = 1.f);
    /// A node of data already read (null data yields null).
    static SkeletonAnimation* createWithData(std::shared_ptr<const SkeletonData> data);

    /// Loads the files through the cache and schedules the per-frame update.
    bool initWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale);
    /// Takes the data and schedules the per-frame update.
    bool initWithData(std::shared_ptr<const SkeletonData> data);

    /// Plays the animation of that name on a track from its start, looping or once (a finished
    /// once-animation holds its last pose). An unknown name or a track outside
    /// 0..AnimationState::kMaxTracks-1 logs a line, keeps what the track played and returns false.
    bool setAnimation(int trackIndex, const std::string& name, bool loop);
    /// Empties a track; what only it keyed returns to the setup pose at the next update.
    void clearTrack(int trackIndex = 0);
    /// Empties every track.
    void clearTracks();
    /// The name of the animation on a track, "" when the track is empty.
    std::string getCurrentAnimationName(int trackIndex = 0) const;
    /// Whether a once-animation on the track has reached its end (false for loops and empty tracks).
    bool isAnimationComplete(int trackIndex = 0) const;
    /// Seconds into the animation on a track (0 for an empty track).
    float getTrackTime(int trackIndex = 0) const;

    /// Advances every track by dt * time scale (seconds), poses the skeleton and updates its
    /// world transforms. The scheduler calls it every frame; update(0) just poses.
    void update(float dt) override;
    /// The factor applied to dt by update (1 by default; 2 plays twice as fast). A negative or
    /// non-finite factor is refused with a log line.
    void setTimeScale(float timeScale);
    /// The factor applied to dt by update.
    float getTimeScale() const { return timeScale_; }

    /// The posable skeleton (bones, slots); call updateWorldTransform after changing it by hand.
    Skeleton& getSkeleton() { return *skeleton_; }
    const Skeleton& getSkeleton() const { return *skeleton_; }
    /// The shared data.
    const SkeletonData& getSkeletonData() const { return skeleton_->getData(); }
    /// The animation state of the tracks.
    const AnimationState& getAnimationState() const { return state_; }

    /// Submits one quad per slot that shows an attachment, in drawing order, in one batch.
    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

    ~SkeletonAnimation() override;

protected:
    SkeletonAnimation() = default;

private:
    std::unique_ptr<Skeleton> skeleton_;
    AnimationState state_;
    float timeScale_ = 1.f;
    std::vector<Quad> quads_;  // reused every frame
};

}  // namespace kit
