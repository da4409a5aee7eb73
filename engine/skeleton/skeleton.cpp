/*
 * Poses bones and slots from shared setup data and turns the result into quads. Local values are
 * written first, by setToSetupPose() or by an animation, then updateWorldTransform() derives the
 * world transforms that buildQuads() reads. Local changes therefore do not show until that second
 * step has run.
 */
#include "skeleton/skeleton.h"

#include "render/renderer.h"

#include <cmath>

namespace kit {

// Measures where the bone's x axis (a, b) points: a = 0, b = 1 gives 90 degrees. Parent rotation
// is included.
float Bone::getWorldRotation() const { return radiansToDegrees(std::atan2(world.b, world.a)); }
// A length has no sign, so a mirrored bone with scaleX -1 still reports 1 here.
float Bone::getWorldScaleX() const { return std::sqrt(world.a * world.a + world.b * world.b); }
float Bone::getWorldScaleY() const { return std::sqrt(world.c * world.c + world.d * world.d); }

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    bones_.resize(data_->bones.size());
    // Bones and slots point into the shared data, which data_ keeps alive. They stay index-aligned
    // with it, so an index found by name in the data is valid here too.
    for (size_t i = 0; i < bones_.size(); ++i) bones_[i].data = &data_->bones[i];
    slots_.resize(data_->slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots[i];
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
    const int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[size_t(i)];
}

const Bone* Skeleton::findBone(const std::string& name) const {
    const int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[size_t(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
    const int i = data_->findSlot(name);
    return i < 0 ? nullptr : &slots_[size_t(i)];
}

const Slot* Skeleton::findSlot(const std::string& name) const {
    const int i = data_->findSlot(name);
    return i < 0 ? nullptr : &slots_[size_t(i)];
}

void Skeleton::setToSetupPose() {
    for (Bone& b : bones_) {
        b.x = b.data->x;
        b.y = b.data->y;
        b.rotation = b.data->rotation;
        b.scaleX = b.data->scaleX;
        b.scaleY = b.data->scaleY;
    }
    for (Slot& s : slots_) {
        s.attachment = s.data->attachment;
        s.color = s.data->color;
    }
}

void Skeleton::updateWorldTransform() {
    // One pass is enough only because each parent precedes its children in the data; another order
    // would use a parent's transform from the last pass.
    for (Bone& b : bones_) {
        const AffineTransform local = AffineTransform::translation(b.x, b.y)
                                          .concat(AffineTransform::rotation(degreesToRadians(b.rotation)))
                                          .concat(AffineTransform::scale(b.scaleX, b.scaleY));
        // Parents come first, so theirs is already up to date.
        b.world = b.data->parent < 0 ? local : bones_[size_t(b.data->parent)].world.concat(local);
    }
}

size_t Skeleton::buildQuads(const AffineTransform& toWorld, const Color4F& tint, bool premultiply,
                            std::vector<Quad>& out) const {
    size_t added = 0;
    for (const Slot& s : slots_) {
        const RegionAttachment* a = s.getAttachment();
        if (!a) continue;
        Color4F c(tint.r * s.color.r, tint.g * s.color.g, tint.b * s.color.b, tint.a * s.color.a);
        if (c.a <= 0.f) continue;  // fully transparent: nothing to draw
        if (premultiply) {
            // Uses the combined alpha: tint and slot alphas of 0.5 give 0.25, so a full red
            // becomes 0.25.
            c.r *= c.a;
            c.g *= c.a;
            c.b *= c.a;
        }
        const Color4B color = c.toColor4B();
        const AffineTransform t = toWorld.concat(bones_[size_t(s.data->bone)].world);
        Quad q;
        // Corners are stored as bottom left, bottom right, top left, top right. The bottom ones
        // take v1 and the top ones v0.
        q.bl = {t.apply(a->corners[0]), color, a->u0, a->v1};
        q.br = {t.apply(a->corners[1]), color, a->u1, a->v1};
        q.tl = {t.apply(a->corners[2]), color, a->u0, a->v0};
        q.tr = {t.apply(a->corners[3]), color, a->u1, a->v0};
        out.push_back(q);
        ++added;
    }
    return added;
}

}  // namespace kit
