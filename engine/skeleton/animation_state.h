#pragma once
// Which animation plays on each track and how far it has got. Tracks are applied in index
// order over the setup pose, so a higher track overrides what a lower one keys. A looping
// animation wraps its time; a once-animation stops at its end and holds the last pose.

#include <cstddef>
#include <vector>

namespace kit {

class SkeletonClip;
class Skeleton;

/// What a track plays.
struct TrackEntry {
    const SkeletonClip* animation = nullptr;  ///< null: the track is empty
    bool loop = false;                     ///< wraps at the end instead of holding
    float time = 0.f;                      ///< seconds into the animation (0..duration)
    bool complete = false;                 ///< a once-animation reached its end
    bool still = false;                    ///< the animation gives one pose at every time
};

class AnimationState {
public:
    /// Tracks 0 up to this bound exist.
    static constexpr int kMaxTracks = 8;

    /// Starts animation on a track from its beginning; false (nothing changes) for a track
    /// outside 0..kMaxTracks-1 or a null animation.
    bool setAnimation(int track, const SkeletonClip* animation, bool loop);
    /// Empties one track (the skeleton goes back to the setup pose where only it keyed).
    void clearTrack(int track);
    /// Empties every track.
    void clearTracks();
    /// The entry of a track, or null when the track is empty or out of range.
    const TrackEntry* getCurrent(int track) const;

    /// Moves every track on by delta seconds (may be negative; a non-finite delta is ignored).
    /// Returns whether the pose may have changed: some track whose animation is not still
    /// moved in time (a held end, an empty or still track and a zero delta move nothing).
    bool update(float delta);
    /// Sets the skeleton to the setup pose, then to every track's animation at its time.
    /// World transforms are not updated.
    void apply(Skeleton& skeleton) const;

private:
    std::vector<TrackEntry> tracks_;
};

}  // namespace kit
