/*
 * Poses a skeleton from one animation at a given moment. For each timeline, apply asks locate for
 * the key at or before the time and the fraction towards the next one, then blends the two keys
 * and writes the result into the pose. Values come from the keys and the setup pose, not from the
 * current pose, so applying the same time twice gives the same result. The code relies on key
 * lists sorted by time and on timeline indices that fit the skeleton.
 */
#include "skeleton/skeleton_clip.h"

#include "skeleton/skeleton.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace kit {

namespace {

// Where time falls among keys: the key at or before it and how far towards the next one it is
// (0 on a key, stepped keys and the last key). False before the first key.
template <typename Key>
bool locate(const std::vector<Key>& keys, float time, size_t& index, float& alpha) {
    if (keys.empty() || time < keys.front().time) return false;
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Key& k) { return t < k.time; });
    // Of several keys at the same time the last one wins: keys at 0, 1, 1 and time 1 give index 2.
    index = size_t(next - keys.begin()) - 1;
    alpha = 0.f;
    if (next == keys.end()) return true;
    // AttachmentKey has no curve member, so this test must not be compiled for it.
    if constexpr (!std::is_same_v<Key, AttachmentKey>) {
        if (keys[index].curve == CurveType::Stepped) return true;
    }
    // next->time > time >= keys[index].time, so the span is not empty.
    alpha = (time - keys[index].time) / (next->time - keys[index].time);
    return true;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float shortestTurnDegrees(float a, float b) {
    // fmod leaves d strictly between -360 and 360, so one full turn corrects it: from 350 to 10, d
    // is -340, then 20.
    float d = std::fmod(b - a, 360.f);
    if (d >= 180.f) d -= 360.f;
    else if (d < -180.f) d += 360.f;
    return d;
}

void SkeletonClip::apply(Skeleton& skeleton, float time) const {
    if (!(time > 0.f)) time = 0.f;  // also NaN
    if (time > duration) time = duration;
    std::vector<Bone>& poseBones = skeleton.getBones();
    std::vector<Slot>& poseSlots = skeleton.getSlots();
    size_t i;
    float alpha;

    for (const BoneTimeline& tl : bones) {
        Bone& bone = poseBones[size_t(tl.bone)];
        const BoneData& setup = *bone.data;
        if (locate(tl.rotate, time, i, alpha)) {
            const float a = tl.rotate[i].angle;
            // Key i + 1 is read only when alpha is above 0, which locate gives only when a next
            // key exists.
            const float angle = alpha > 0.f ? a + shortestTurnDegrees(a, tl.rotate[i + 1].angle) * alpha : a;
            bone.rotation = setup.rotation + angle;
        }
        if (locate(tl.translate, time, i, alpha)) {
            const PairKey& k = tl.translate[i];
            const PairKey& n = alpha > 0.f ? tl.translate[i + 1] : k;
            bone.x = setup.x + lerp(k.x, n.x, alpha);
            bone.y = setup.y + lerp(k.y, n.y, alpha);
        }
        if (locate(tl.scale, time, i, alpha)) {
            const PairKey& k = tl.scale[i];
            const PairKey& n = alpha > 0.f ? tl.scale[i + 1] : k;
            bone.scaleX = setup.scaleX * lerp(k.x, n.x, alpha);
            bone.scaleY = setup.scaleY * lerp(k.y, n.y, alpha);
        }
    }

    for (const SlotTimeline& tl : slots) {
        Slot& slot = poseSlots[size_t(tl.slot)];
        if (locate(tl.attachment, time, i, alpha)) slot.attachment = tl.attachment[i].attachment;
        if (locate(tl.color, time, i, alpha)) {
            const Color4F& k = tl.color[i].color;
            const Color4F& n = alpha > 0.f ? tl.color[i + 1].color : k;
            slot.color = Color4F(lerp(k.r, n.r, alpha), lerp(k.g, n.g, alpha), lerp(k.b, n.b, alpha),
                                 lerp(k.a, n.a, alpha));
        }
    }
}

}  // namespace kit
