/*
 * Keeps a clip and a play time for each track and turns them into a pose. setAnimation fills a
 * track, update moves the times, and apply poses the skeleton from them without changing any
 * track.
 */
#include "skeleton/animation_state.h"

#include "skeleton/skeleton_clip.h"
#include "skeleton/skeleton.h"

#include <cmath>

namespace kit {

bool AnimationState::setAnimation(int track, const SkeletonClip* animation, bool loop) {
    if (track < 0 || track >= kMaxTracks || !animation) return false;
    // Grows only as far as needed: track 3 on an empty state makes four entries, and 0 to 2 stay
    // empty with a null animation. Growing may move the entries, so pointers from getCurrent do
    // not outlast it.
    if (size_t(track) >= tracks_.size()) tracks_.resize(size_t(track) + 1);
    TrackEntry& e = tracks_[size_t(track)];
    e.animation = animation;
    e.loop = loop;
    e.time = 0.f;
    e.complete = !loop && animation->duration <= 0.f;
    e.still = animation->isStill();
    return true;
}

void AnimationState::clearTrack(int track) {
    if (track >= 0 && size_t(track) < tracks_.size()) tracks_[size_t(track)] = TrackEntry();
}

void AnimationState::clearTracks() { tracks_.clear(); }

const TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || size_t(track) >= tracks_.size() || !tracks_[size_t(track)].animation) return nullptr;
    return &tracks_[size_t(track)];
}

bool AnimationState::update(float delta) {
    if (!std::isfinite(delta)) return false;
    bool moved = false;
    for (TrackEntry& e : tracks_) {
        if (!e.animation) continue;
        const float duration = e.animation->duration;
        const float before = e.time;
        if (e.loop) {
            // Keep the time inside one period so long runs lose no precision.
            if (duration <= 0.f) {
                e.time = 0.f;
                continue;
            }
            float t = e.time + delta;
            // With a duration of 2 and a time of 1.5, a delta of 1 gives 2.5 and wraps to 0.5; a
            // delta of -2 gives -0.5, and adding the duration makes it 1.5.
            if (!(t >= 0.f && t < duration)) {  // inside one period the remainder is t itself
                t = std::fmod(t, duration);
                if (t < 0.f) t += duration;
                if (t >= duration) t = 0.f;  // a tiny negative remainder rounded up
            }
            e.time = t;
        } else {
            float t = e.time + delta;
            if (t < 0.f) t = 0.f;
            if (t > duration) t = duration;
            e.time = t;
            // Set anew at each update, so stepping back from the end clears it.
            e.complete = t >= duration;
        }
        // A loop that lands on exactly the same time, such as after one whole period, does not
        // count as moved.
        if (e.time != before && !e.still) moved = true;
    }
    return moved;
}

void AnimationState::apply(Skeleton& skeleton) const {
    bool first = true;  // the first animation over the setup pose starts from a kept pose
    for (const TrackEntry& e : tracks_) {
        if (!e.animation) continue;
        if (first) skeleton.setToSetupPoseAndApply(*e.animation, e.time);
        else e.animation->apply(skeleton, e.time);
        first = false;
    }
    if (first) skeleton.setToSetupPose();
}

}  // namespace kit
