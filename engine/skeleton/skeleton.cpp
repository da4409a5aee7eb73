#include "skeleton/skeleton.h"

#include "render/renderer.h"
#include "skeleton/skeleton_clip.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kit {

// Measures where the bone's x axis (a, b) points: a = 0, b = 1 gives 90 degrees. Parent rotation
// is included.
float Bone::getWorldRotation() const { return radiansToDegrees(std::atan2(world.b, world.a)); }
// A length has no sign, so a mirrored bone with scaleX -1 still reports 1 here.
float Bone::getWorldScaleX() const { return std::sqrt(world.a * world.a + world.b * world.b); }
float Bone::getWorldScaleY() const { return std::sqrt(world.c * world.c + world.d * world.d); }

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    bones_.resize(data_->bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) bones_[i].data = &data_->bones[i];
    slots_.resize(data_->slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots[i];
    turns_.assign(bones_.size(), Turn{std::numeric_limits<float>::quiet_NaN(), 1.f, 0.f});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    colorsTint_ = Color4F(nan, nan, nan, nan);
    colors_.assign(slots_.size(), SlotColor{Color4F(nan, nan, nan, nan), false, Color4B()});
    baseBones_.resize(bones_.size());
    baseSlots_.resize(slots_.size());
    // Room for any of the data's animations: changing animation allocates nothing.
    size_t boneTimelines = 0, slotTimelines = 0;
    for (const SkeletonClip& clip : data_->animations) {
        boneTimelines = std::max(boneTimelines, clip.bones.size());
        slotTimelines = std::max(slotTimelines, clip.slots.size());
    }
    movingBones_.reserve(boneTimelines);
    movingSlots_.reserve(slotTimelines);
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

void Skeleton::setToSetupPoseAndApply(const SkeletonClip& clip, float time) {
    const std::vector<SkeletonClip>& own = data_->animations;
    // Only the data's own animations are kept (they outlive the skeleton and never change);
    // another clip could be a new one at the address of an old.
    const std::less<const SkeletonClip*> before;
    if (own.empty() || before(&clip, own.data()) || !before(&clip, own.data() + own.size())) {
        setToSetupPose();
        clip.apply(*this, time);
        return;
    }
    if (baseClip_ != &clip) {
        baseClip_ = &clip;
        baseSplit_ = clip.movingTimelines(movingBones_, movingSlots_);
        if (baseSplit_) {
            setToSetupPose();
            clip.apply(*this, 0.f);
            for (size_t i = 0; i < bones_.size(); ++i) {
                const Bone& b = bones_[i];
                baseBones_[i] = LocalPose{b.x, b.y, b.rotation, b.scaleX, b.scaleY};
            }
            for (size_t i = 0; i < slots_.size(); ++i) baseSlots_[i] = SlotPose{slots_[i].attachment, slots_[i].color};
        }
    }
    if (!baseSplit_) {
        setToSetupPose();
        clip.apply(*this, time);
        return;
    }
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        const LocalPose& p = baseBones_[i];
        b.x = p.x;
        b.y = p.y;
        b.rotation = p.rotation;
        b.scaleX = p.scaleX;
        b.scaleY = p.scaleY;
    }
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].attachment = baseSlots_[i].attachment;
        slots_[i].color = baseSlots_[i].color;
    }
    clip.applyTimelines(*this, time, movingBones_, movingSlots_);
}

bool Skeleton::updateWorldTransform() {
    bool changed = false;
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        Turn& turn = turns_[i];
        if (!(turn.rotation == b.rotation)) {
            const AffineTransform r = AffineTransform::rotation(degreesToRadians(b.rotation));
            turn = Turn{b.rotation, r.a, r.b};
        }
        // translate(x, y) * rotate * scale(scaleX, scaleY), multiplied out: the same numbers
        // as the three products, whose other terms are exact zeros and ones.
        const AffineTransform local{turn.cs * b.scaleX, turn.sn * b.scaleX, -turn.sn * b.scaleY,
                                    turn.cs * b.scaleY, b.x,                b.y};
        // Parents come first, so theirs is already up to date.
        const AffineTransform world = b.data->parent < 0 ? local : bones_[size_t(b.data->parent)].world.concat(local);
        if (!(world == b.world)) {
            b.world = world;
            changed = true;
        }
    }
    return changed;
}

namespace {

// Color4F::toColor4B without a call into libm per channel. v * 255 lies in 0..255 and has at
// most 24 significant bits, so adding 0.5 in double is exact and truncating it rounds half
// away from zero, as lround does (NaN gives 0).
inline uint8_t channel(float v) {
    if (!(v > 0.f)) return 0;
    if (v > 1.f) v = 1.f;
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(v * 255.f) + 0.5));
}

}  // namespace

Color4B Skeleton::quadColor(const Color4F& c) { return Color4B(channel(c.r), channel(c.g), channel(c.b), channel(c.a)); }

size_t Skeleton::buildQuads(const AffineTransform& toWorld, const Color4F& tint, bool premultiply,
                            std::vector<Quad>& out) const {
    // Colour bytes change only with the tint or a slot's own colour: a new tint makes every
    // slot's bytes again.
    if (!(colorsTint_ == tint) || colorsPremultiplied_ != premultiply) {
        colorsTint_ = tint;
        colorsPremultiplied_ = premultiply;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (SlotColor& sc : colors_) sc.color = Color4F(nan, nan, nan, nan);
    }
    size_t added = 0;
    int lastBone = -1;  // neighbouring slots often hang on one bone: its transform is reused
    AffineTransform t;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        const RegionAttachment* a = s.getAttachment();
        if (!a) continue;
        SlotColor& sc = colors_[i];
        if (!(sc.color == s.color)) {
            Color4F c(tint.r * s.color.r, tint.g * s.color.g, tint.b * s.color.b, tint.a * s.color.a);
            sc.shown = !(c.a <= 0.f);  // fully transparent: nothing to draw
            if (premultiply) {
                c.r *= c.a;
                c.g *= c.a;
                c.b *= c.a;
            }
            sc.bytes = quadColor(c);
            sc.color = s.color;
        }
        if (!sc.shown) continue;
        const Color4B color = sc.bytes;
        if (s.data->bone != lastBone) {
            lastBone = s.data->bone;
            t = toWorld.concat(bones_[size_t(lastBone)].world);
        }
        Quad q;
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
