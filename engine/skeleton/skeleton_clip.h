#pragma once
// A named animation of a skeleton: keyed timelines for bones (rotate, translate, scale) and
// slots (attachment, colour).
//
// Keys are relative to the setup pose: a rotate key's angle is added to the bone's setup
// rotation (degrees, counter-clockwise), a translate key is added to its setup position, a scale
// key multiplies its setup scale. A key's curve shapes the stretch from it to the next key:
// linear, or stepped (the key's value holds until the next one). Rotation takes the shorter way
// round. Before a timeline's first key the setup value stands; from its last key on, the last
// value. Attachment keys always step.

#include "base/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class Skeleton;

/// How the value moves from one key to the next.
enum class CurveType { Linear, Stepped };

/// A rotate key.
struct AngleKey {
    float time = 0.f;   ///< seconds from the animation's start
    float angle = 0.f;  ///< degrees counter-clockwise, added to the setup rotation
    CurveType curve = CurveType::Linear;
};

/// A translate key (points, added to the setup position) or a scale key (factors).
struct PairKey {
    float time = 0.f;  ///< seconds
    float x = 0.f, y = 0.f;
    CurveType curve = CurveType::Linear;
};

/// A slot colour key.
struct ColorKey {
    float time = 0.f;  ///< seconds
    Color4F color;     ///< replaces the slot's colour (not premultiplied)
    CurveType curve = CurveType::Linear;
};

/// A slot attachment key.
struct AttachmentKey {
    float time = 0.f;     ///< seconds
    int attachment = -1;  ///< index into the slot's attachments, -1 for none
};

/// The keys of one bone, each list in time order.
struct BoneTimeline {
    int bone = -1;  ///< index into the skeleton's bones
    std::vector<AngleKey> rotate;
    std::vector<PairKey> translate;
    std::vector<PairKey> scale;
};

/// The keys of one slot, each list in time order.
struct SlotTimeline {
    int slot = -1;  ///< index into the skeleton's slots
    std::vector<AttachmentKey> attachment;
    std::vector<ColorKey> color;
};

class SkeletonClip {
public:
    /// The name the animation is set by.
    std::string name;
    /// Seconds: the time of its last key (0 for an animation without keys).
    float duration = 0.f;
    /// Timelines of the bones it moves.
    std::vector<BoneTimeline> bones;
    /// Timelines of the slots it changes.
    std::vector<SlotTimeline> slots;

    /// Sets the properties this animation keys to their values at time seconds (clamped to
    /// 0..duration), from the setup pose; properties it does not key are left as they are.
    /// World transforms are not updated.
    void apply(Skeleton& skeleton, float time) const;
    /// Whether apply gives the same pose at every time: each timeline starts at time 0 and all
    /// its keys hold one value (an idle of constant keys, or an animation without keys).
    bool isStill() const;

    /// The bone and slot timelines (indices into bones and slots) with a list that can give
    /// different values at different times: a list of one key at or before time 0 (or of no
    /// keys) gives the same at every time. False, with the lists empty, when two timelines key
    /// the same bone or slot (their order would then matter).
    bool movingTimelines(std::vector<uint32_t>& boneTimelines, std::vector<uint32_t>& slotTimelines) const;
    /// apply for the given timelines alone (indices as movingTimelines gives them).
    void applyTimelines(Skeleton& skeleton, float time, const std::vector<uint32_t>& boneTimelines,
                        const std::vector<uint32_t>& slotTimelines) const;
};

/// The shortest signed turn from a to b in degrees, in [-180, 180).
float shortestTurnDegrees(float a, float b);

}  // namespace kit
