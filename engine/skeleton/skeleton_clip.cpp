#include "skeleton/skeleton_clip.h"

#include "skeleton/skeleton.h"

#include <cmath>
#include <type_traits>

namespace kit {

namespace {

// Where time falls among keys: the key at or before it and how far towards the next one it is
// (0 on a key, stepped keys and the last key). False before the first key. Inlined: it runs for
// every timeline of every pose, mostly on one or two keys.
template <typename Key>
[[gnu::always_inline]] inline bool locate(const std::vector<Key>& keys, float time, size_t& index, float& alpha) {
    const Key* k = keys.data();
    const size_t n = keys.size();
    if (n == 0 || time < k[0].time) return false;
    // The last key at or before time. A timeline has a handful of keys: a scan from the front
    // is cheaper than a binary search and finds the same key (the last of equal times).
    size_t i = 0;
    while (i + 1 < n && !(time < k[i + 1].time)) ++i;
    index = i;
    alpha = 0.f;
    if (i + 1 == n) return true;
    if constexpr (!std::is_same_v<Key, AttachmentKey>) {
        if (k[i].curve == CurveType::Stepped) return true;
    }
    // k[i + 1].time > time >= k[i].time, so the span is not empty.
    alpha = (time - k[i].time) / (k[i + 1].time - k[i].time);
    return true;
}

// Whether a timeline gives one value at every time from 0 on.
template <typename Key, typename Same>
bool heldFromStart(const std::vector<Key>& keys, Same same) {
    if (keys.empty()) return true;
    if (keys[0].time > 0.f) return false;  // the setup value stands before it
    for (size_t i = 1; i < keys.size(); ++i)
        if (!same(keys[0], keys[i])) return false;
    return true;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float shortestTurnDegrees(float a, float b) {
    float d = b - a;
    if (d >= -180.f && d < 180.f) return d;  // what the remainder below gives, without it
    d = std::fmod(d, 360.f);
    if (d >= 180.f) d -= 360.f;
    else if (d < -180.f) d += 360.f;
    return d;
}

namespace {

float clampedTime(float time, float duration) {
    if (!(time > 0.f)) time = 0.f;  // also NaN
    if (time > duration) time = duration;
    return time;
}

[[gnu::always_inline]] inline void applyBone(const BoneTimeline& tl, Bone& bone, float time) {
    const BoneData& setup = *bone.data;
    size_t i;
    float alpha;
    if (locate(tl.rotate, time, i, alpha)) {
        const float a = tl.rotate[i].angle;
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

[[gnu::always_inline]] inline void applySlot(const SlotTimeline& tl, Slot& slot, float time) {
    size_t i;
    float alpha;
    if (locate(tl.attachment, time, i, alpha)) slot.attachment = tl.attachment[i].attachment;
    if (locate(tl.color, time, i, alpha)) {
        const Color4F& k = tl.color[i].color;
        const Color4F& n = alpha > 0.f ? tl.color[i + 1].color : k;
        slot.color =
            Color4F(lerp(k.r, n.r, alpha), lerp(k.g, n.g, alpha), lerp(k.b, n.b, alpha), lerp(k.a, n.a, alpha));
    }
}

// The keys of each kind compared for heldFromStart (a NaN never matches: such a list moves).
bool sameKey(const AngleKey& a, const AngleKey& b) { return a.angle == b.angle; }
bool sameKey(const PairKey& a, const PairKey& b) { return a.x == b.x && a.y == b.y; }
bool sameKey(const AttachmentKey& a, const AttachmentKey& b) { return a.attachment == b.attachment; }
bool sameKey(const ColorKey& a, const ColorKey& b) { return a.color == b.color; }

// A list whose answer is the same at every time from 0 on (clamped times are never below 0;
// between equal keys the blend gives the key itself).
template <typename Key>
bool held(const std::vector<Key>& keys) {
    return heldFromStart(keys, [](const Key& a, const Key& b) { return sameKey(a, b); });
}

}  // namespace

void SkeletonClip::apply(Skeleton& skeleton, float time) const {
    time = clampedTime(time, duration);
    std::vector<Bone>& poseBones = skeleton.getBones();
    std::vector<Slot>& poseSlots = skeleton.getSlots();
    for (const BoneTimeline& tl : bones) applyBone(tl, poseBones[size_t(tl.bone)], time);
    for (const SlotTimeline& tl : slots) applySlot(tl, poseSlots[size_t(tl.slot)], time);
}

void SkeletonClip::applyTimelines(Skeleton& skeleton, float time, const std::vector<uint32_t>& boneTimelines,
                                  const std::vector<uint32_t>& slotTimelines) const {
    time = clampedTime(time, duration);
    std::vector<Bone>& poseBones = skeleton.getBones();
    std::vector<Slot>& poseSlots = skeleton.getSlots();
    for (const uint32_t t : boneTimelines) {
        const BoneTimeline& tl = bones[t];
        applyBone(tl, poseBones[size_t(tl.bone)], time);
    }
    for (const uint32_t t : slotTimelines) {
        const SlotTimeline& tl = slots[t];
        applySlot(tl, poseSlots[size_t(tl.slot)], time);
    }
}

bool SkeletonClip::movingTimelines(std::vector<uint32_t>& boneTimelines, std::vector<uint32_t>& slotTimelines) const {
    boneTimelines.clear();
    slotTimelines.clear();
    // A handful of timelines: pairs compared, nothing allocated.
    for (size_t i = 0; i < bones.size(); ++i)
        for (size_t j = i + 1; j < bones.size(); ++j)
            if (bones[i].bone == bones[j].bone) return false;
    for (size_t i = 0; i < slots.size(); ++i)
        for (size_t j = i + 1; j < slots.size(); ++j)
            if (slots[i].slot == slots[j].slot) return false;
    for (size_t i = 0; i < bones.size(); ++i) {
        const BoneTimeline& tl = bones[i];
        if (!held(tl.rotate) || !held(tl.translate) || !held(tl.scale)) boneTimelines.push_back(uint32_t(i));
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        const SlotTimeline& tl = slots[i];
        if (!held(tl.attachment) || !held(tl.color)) slotTimelines.push_back(uint32_t(i));
    }
    return true;
}

bool SkeletonClip::isStill() const {
    for (const BoneTimeline& tl : bones)
        if (!held(tl.rotate) || !held(tl.translate) || !held(tl.scale)) return false;
    for (const SlotTimeline& tl : slots)
        if (!held(tl.attachment) || !held(tl.color)) return false;
    return true;
}

}  // namespace kit
