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
// Time: the node's per-frame update advances every track by dt times the time scale. The pose
// is a function of the tracks' times alone, so it is computed only when it is looked at: when
// the skeleton is drawn and may reach the screen, or when getSkeleton() is asked for. A skeleton
// off screen keeps its time and costs no pose and no quads; back on screen it shows the pose of
// its time. update(0) after setting an animation shows its first pose at the next look. An
// update that moves no track's time (all of them held at their end, or empty), or moves only
// tracks whose animation is still, leaves the pose as it is; a pose that comes out the same as
// the last one (bones' world transforms, slots' attachments and colours) counts as no change,
// and the quads are built again only when the pose, the node's transform or its colour changed.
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

    /// Advances every track by dt * time scale (seconds); the pose follows when next looked at.
    /// The scheduler calls it every frame.
    void update(float dt) override;
    /// The factor applied to dt by update (1 by default; 2 plays twice as fast). A negative or
    /// non-finite factor is refused with a log line.
    void setTimeScale(float timeScale);
    /// The factor applied to dt by update.
    float getTimeScale() const { return timeScale_; }

    /// The posable skeleton (bones, slots) in the pose of the current time; call
    /// updateWorldTransform after changing it by hand (kept until the next update).
    Skeleton& getSkeleton() {
        pose();
        ++poseVersion_;      // it may be changed by hand,
        poseTouched_ = true;  // and the next pose is new whatever it gives
        return *skeleton_;
    }
    const Skeleton& getSkeleton() const {
        pose();
        return *skeleton_;
    }
    /// Whether the pose of the current time has been computed (false after an update until the
    /// skeleton is drawn on screen or looked at).
    bool isPosed() const { return !poseStale_; }
    /// Grows with every pose that differs from the one before (and with every getSkeleton()
    /// that may change it by hand); the quads are built again only when it, the transform or
    /// the tint moved.
    unsigned getPoseVersion() const { return poseVersion_; }
    /// How far any attachment can reach from the node's origin in skeleton space (points), in
    /// any pose the animations can give: the bound drawing culls with.
    float getReach() const { return reach_; }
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
    void pose() const;

    std::unique_ptr<Skeleton> skeleton_;
    AnimationState state_;
    mutable bool poseStale_ = false;
    bool tracksChanged_ = true;          // set or cleared since the last update
    mutable bool poseTouched_ = false;   // handed out for changes by hand since the last pose
    mutable unsigned poseVersion_ = 1;   // grows with every pose that differs from the last
    // The slots as the last pose left them: a pose that gives the same bones and slots again
    // (a constant key, a loop's repeat of a still stretch) keeps its version and its quads.
    struct ShownSlot {
        int attachment;
        Color4F color;
    };
    mutable std::vector<ShownSlot> shownSlots_;
    // What quads_ were built from.
    unsigned quadsPose_ = 0;
    AffineTransform quadsTransform_;
    Color4F quadsTint_;
    bool quadsPremultiplied_ = false;
    // The culling bound's stretch of the last transform (its linear part).
    float stretchOf_[4] = {1.f, 0.f, 0.f, 1.f};
    float stretch_ = 1.f;
    float reach_ = 0.f;
    float timeScale_ = 1.f;
    std::vector<Quad> quads_;  // reused every frame
};

}  // namespace kit
