/*
 * Finds parts of a skeleton by name with linear scans in which the first match wins, and holds a
 * reference to the atlas page's texture that the destructor gives up.
 */
#include "skeleton/skeleton_data.h"

#include "render/texture2d.h"

namespace kit {

int SlotData::findAttachment(const std::string& attachmentName) const {
    for (size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i].name == attachmentName) return int(i);
    return -1;
}

SkeletonData::~SkeletonData() { safeRelease(texture_); }

int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return int(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return int(i);
    return -1;
}

// The result points into the animations vector, so adding or removing animations may invalidate
// it.
const SkeletonClip* SkeletonData::findAnimation(const std::string& name) const {
    for (const SkeletonClip& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

void SkeletonData::setTexture(Texture2D* texture) { safeAssign(texture_, texture); }

}  // namespace kit
