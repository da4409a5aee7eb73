#pragma once
// One posable instance of shared skeleton data: the bones' current local values and world
// transforms, the slots' current attachment and colour. Skeleton space is points, y up, with the
// origin at the owning node's origin. A bone's world transform is its parent's times
// translate(x, y) * rotate(rotation, counter-clockwise) * scale(scaleX, scaleY).

#include "base/geometry.h"
#include "skeleton/skeleton_data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

struct Quad;

/// A bone's current pose.
struct Bone {
    const BoneData* data = nullptr;
    float x = 0.f;         ///< points, in the parent's space
    float y = 0.f;
    float rotation = 0.f;  ///< degrees counter-clockwise
    float scaleX = 1.f;
    float scaleY = 1.f;
    AffineTransform world; ///< bone space to skeleton space, from updateWorldTransform

    /// The bone's origin in skeleton space (points).
    Vec2 getWorldPosition() const { return Vec2(world.tx, world.ty); }
    /// The direction of the bone's x axis in skeleton space, degrees counter-clockwise.
    float getWorldRotation() const;
    /// The length of the bone's x axis in skeleton space.
    float getWorldScaleX() const;
    /// The length of the bone's y axis in skeleton space.
    float getWorldScaleY() const;
};

/// A slot's current state.
struct Slot {
    const SlotData* data = nullptr;
    int attachment = -1;  ///< index into data->attachments, -1 for none
    Color4F color;        ///< tint, not premultiplied
    /// The attachment shown, or null.
    const RegionAttachment* getAttachment() const {
        return attachment >= 0 ? &data->attachments[size_t(attachment)] : nullptr;
    }
};

class Skeleton {
public:
    /// A skeleton in its setup pose with world transforms computed; data must not be null.
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    /// The shared data.
    const SkeletonData& getData() const { return *data_; }
    /// The shared data, for another skeleton of the same files.
    const std::shared_ptr<const SkeletonData>& getDataPtr() const { return data_; }

    /// Bones in data order (parents first).
    std::vector<Bone>& getBones() { return bones_; }
    const std::vector<Bone>& getBones() const { return bones_; }
    /// Slots in drawing order.
    std::vector<Slot>& getSlots() { return slots_; }
    const std::vector<Slot>& getSlots() const { return slots_; }

    /// A bone by name, or null.
    Bone* findBone(const std::string& name);
    const Bone* findBone(const std::string& name) const;
    /// A slot by name, or null.
    Slot* findSlot(const std::string& name);
    const Slot* findSlot(const std::string& name) const;

    /// Bones and slots back to the setup pose (world transforms unchanged).
    void setToSetupPose();
    /// setToSetupPose() followed by clip.apply(*this, time), the same values: for an animation of
    /// this skeleton's data it starts from a kept copy of the setup pose with the animation at
    /// time 0 and applies only the timelines that can move (the others give their time-0 value
    /// at every time).
    void setToSetupPoseAndApply(const SkeletonClip& clip, float time);
    /// Recomputes every bone's world transform from the local values, parents first. Returns
    /// whether any bone's world transform came out different from the one it had.
    bool updateWorldTransform();

    /// Appends one quad per slot showing an attachment, in drawing order: corners through the
    /// bones' world transforms and then toWorld, colour = tint * slot colour, premultiplied when
    /// premultiply is set. Returns how many quads were appended.
    size_t buildQuads(const AffineTransform& toWorld, const Color4F& tint, bool premultiply,
                      std::vector<Quad>& out) const;
    /// The bytes of a quad's colour: the same as c.toColor4B(), made without a libm call.
    static Color4B quadColor(const Color4F& c);

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    // Per bone, the rotation its cosine and sine were last taken of: most bones keep their
    // angle from pose to pose, and the sine is the dearest part of a local transform.
    struct Turn {
        float rotation;  // NaN until the first update
        float cs, sn;
    };
    std::vector<Turn> turns_;
    // The starting pose of the last animation given to setToSetupPoseAndApply: the setup pose
    // with it applied at time 0, and which of its timelines can move from there.
    struct LocalPose {
        float x, y, rotation, scaleX, scaleY;
    };
    struct SlotPose {
        int attachment;
        Color4F color;
    };
    const SkeletonClip* baseClip_ = nullptr;
    bool baseSplit_ = false;  // its timelines key distinct bones and slots: the split is exact
    std::vector<LocalPose> baseBones_;
    std::vector<SlotPose> baseSlots_;
    std::vector<uint32_t> movingBones_, movingSlots_;
    // Per slot, the colour bytes of its quads and the slot colour they were made from, all of
    // the same tint (NaN until made): tints and slot colours seldom change, quads are built
    // every frame.
    struct SlotColor {
        Color4F color;
        bool shown;  // not fully transparent
        Color4B bytes;
    };
    mutable std::vector<SlotColor> colors_;
    mutable Color4F colorsTint_;
    mutable bool colorsPremultiplied_ = false;
};

}  // namespace kit
