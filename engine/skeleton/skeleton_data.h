#pragma once
// What a skeleton file describes, read once and shared by every node that shows it: bones,
// slots with their region attachments, animations. Positions are points (the file's hd pixels
// already divided by the content scale factor and times the load scale), y up; angles are
// degrees counter-clockwise.

#include "base/geometry.h"
#include "skeleton/skeleton_clip.h"
#include "skeleton/atlas.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

class Texture2D;

/// A bone's setup pose. Its local transform is translate(x, y) * rotate(rotation) * scale.
struct BoneData {
    std::string name;
    int parent = -1;       ///< index of the parent (always an earlier bone), -1 for a root
    float x = 0.f;         ///< points, in the parent's space
    float y = 0.f;         ///< points, y up
    float rotation = 0.f;  ///< degrees counter-clockwise
    float scaleX = 1.f;
    float scaleY = 1.f;
};

/// A textured rectangle attached to a slot's bone, cut from the atlas page.
struct RegionAttachment {
    std::string name;      ///< also the atlas region's name
    float x = 0.f;         ///< centre in the bone's space (points)
    float y = 0.f;
    float rotation = 0.f;  ///< degrees counter-clockwise
    float scaleX = 1.f;
    float scaleY = 1.f;
    float width = 0.f;     ///< untrimmed size (points)
    float height = 0.f;
    /// Corners of the packed picture in the bone's space (points): bottom-left, bottom-right,
    /// top-left, top-right. Set when the atlas is bound.
    Vec2 corners[4];
    /// Texture coordinates of the packed picture (0,0 = top-left of the page).
    float u0 = 0.f, v0 = 0.f, u1 = 0.f, v1 = 0.f;
};

/// A slot's setup: the bone it hangs on, the attachment it shows and its colour.
struct SlotData {
    std::string name;
    int bone = -1;                             ///< index into the bones
    int attachment = -1;                       ///< setup attachment (index into attachments), -1 for none
    Color4F color;                             ///< tint, not premultiplied (white when absent)
    std::vector<RegionAttachment> attachments; ///< the default skin's attachments of this slot
    /// The index of an attachment by name, or -1.
    int findAttachment(const std::string& attachmentName) const;
};

class SkeletonData {
public:
    SkeletonData() = default;
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    /// The skeleton file it was read from, as requested (for log lines).
    std::string name;
    /// Bones, parents before children.
    std::vector<BoneData> bones;
    /// Slots in drawing order (first drawn first).
    std::vector<SlotData> slots;
    /// Animations in name order.
    std::vector<SkeletonClip> animations;

    /// The index of a bone by name, or -1.
    int findBone(const std::string& name) const;
    /// The index of a slot by name, or -1.
    int findSlot(const std::string& name) const;
    /// An animation by name, or null.
    const SkeletonClip* findAnimation(const std::string& name) const;

    /// The atlas the attachments were cut from (null when read without one).
    const std::shared_ptr<const Atlas>& getAtlas() const { return atlas_; }
    /// The atlas page texture (retained), or null when none was loaded.
    Texture2D* getTexture() const { return texture_; }
    /// Keeps the atlas the attachments refer to.
    void setAtlas(std::shared_ptr<const Atlas> atlas) { atlas_ = std::move(atlas); }
    /// Retains the page texture the attachments are drawn from.
    void setTexture(Texture2D* texture);

private:
    std::shared_ptr<const Atlas> atlas_;
    Texture2D* texture_ = nullptr;
};

}  // namespace kit
