#include "skeleton/skeleton_animation.h"

#include "base/log.h"
#include "core/director.h"
#include "render/texture2d.h"
#include "skeleton/skeleton_data_cache.h"

#include "render/renderer.h"
#include "skeleton/skeleton_clip.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {

SkeletonAnimation* SkeletonAnimation::create(const std::string& skeletonFile, const std::string& atlasFile,
                                             float scale) {
    auto* node = new SkeletonAnimation();
    return autoreleasedOrNull(node, node->initWithFile(skeletonFile, atlasFile, scale));
}

SkeletonAnimation* SkeletonAnimation::createWithData(std::shared_ptr<const SkeletonData> data) {
    auto* node = new SkeletonAnimation();
    return autoreleasedOrNull(node, node->initWithData(std::move(data)));
}

SkeletonAnimation::~SkeletonAnimation() = default;

bool SkeletonAnimation::initWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    // Refuses NaN and infinity as well as zero and negative scales before the cache is asked for
    // anything.
    if (!std::isfinite(scale) || scale <= 0.f) {
        log("SkeletonAnimation: %s: the load scale must be a positive number", skeletonFile.c_str());
        return false;
    }
    // The files are in hd pixels; points are pixels over the content scale factor.
    float contentScale = Director::getInstance()->getContentScaleFactor();
    // Falls back to 1 so that the division below stays finite.
    if (!std::isfinite(contentScale) || contentScale <= 0.f) contentScale = 1.f;
    // A scale of 1 at a content scale factor of 2 requests the data at 0.5.
    auto data = SkeletonDataCache::getInstance()->getSkeletonData(skeletonFile, atlasFile, scale / contentScale);
    return data && initWithData(std::move(data));  // the cache has logged why not
}

namespace {

// A bound on how far an attachment reaches from the skeleton's origin in any pose: a key's value
// and the values between keys (linear, or held) lie within the largest key value, so per bone
// the largest translation and scale factor over the setup pose and every key of every animation
// bound its origin and its world scale down the chain; rotation cannot move a point farther out.
float reachOf(const SkeletonData& data) {
    const size_t n = data.bones.size();
    std::vector<float> move(n, 0.f), scale(n, 0.f);
    for (size_t i = 0; i < n; ++i) {
        const BoneData& b = data.bones[i];
        move[i] = std::hypot(b.x, b.y);
        scale[i] = std::max(std::fabs(b.scaleX), std::fabs(b.scaleY));
    }
    for (const SkeletonClip& clip : data.animations) {
        for (const BoneTimeline& tl : clip.bones) {
            if (tl.bone < 0 || size_t(tl.bone) >= n) continue;
            const BoneData& b = data.bones[size_t(tl.bone)];
            for (const PairKey& k : tl.translate)
                move[size_t(tl.bone)] = std::max(move[size_t(tl.bone)], std::hypot(b.x + k.x, b.y + k.y));
            for (const PairKey& k : tl.scale)
                scale[size_t(tl.bone)] = std::max(scale[size_t(tl.bone)],
                                                  std::max(std::fabs(b.scaleX * k.x), std::fabs(b.scaleY * k.y)));
        }
    }
    std::vector<float> origin(n, 0.f), worldScale(n, 1.f);
    for (size_t i = 0; i < n; ++i) {
        const int parent = data.bones[i].parent;  // always an earlier bone
        const float parentOrigin = parent < 0 ? 0.f : origin[size_t(parent)];
        const float parentScale = parent < 0 ? 1.f : worldScale[size_t(parent)];
        origin[i] = parentOrigin + parentScale * move[i];
        worldScale[i] = parentScale * scale[i];
    }
    float reach = 0.f;
    for (const SlotData& slot : data.slots) {
        if (slot.bone < 0 || size_t(slot.bone) >= n) continue;
        for (const RegionAttachment& a : slot.attachments)
            for (const Vec2& c : a.corners)
                reach = std::max(reach, origin[size_t(slot.bone)] + worldScale[size_t(slot.bone)] * c.length());
    }
    return reach;
}

}  // namespace

bool SkeletonAnimation::initWithData(std::shared_ptr<const SkeletonData> data) {
    if (!data || !Node::init()) return false;
    reach_ = reachOf(*data);
    quads_.reserve(data->slots.size());  // at most one quad per slot, every frame
    skeleton_ = std::make_unique<Skeleton>(std::move(data));
    for (const Slot& slot : skeleton_->getSlots()) shownSlots_.push_back(ShownSlot{slot.attachment, slot.color});
    scheduleUpdate();
    return true;
}

bool SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    const SkeletonClip* animation = skeleton_->getData().findAnimation(name);
    if (!animation) {
        log("SkeletonAnimation: no animation \"%s\" in %s", name.c_str(), skeleton_->getData().name.c_str());
        return false;
    }
    if (!state_.setAnimation(trackIndex, animation, loop)) {
        log("SkeletonAnimation: no track %d (tracks are 0 to %d)", trackIndex, AnimationState::kMaxTracks - 1);
        return false;
    }
    tracksChanged_ = true;
    return true;
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    state_.clearTrack(trackIndex);
    tracksChanged_ = true;
}

void SkeletonAnimation::clearTracks() {
    state_.clearTracks();
    tracksChanged_ = true;
}

std::string SkeletonAnimation::getCurrentAnimationName(int trackIndex) const {
    const TrackEntry* e = state_.getCurrent(trackIndex);
    // An empty or out-of-range track yields an empty name here, false for completion and 0 for
    // time in the methods below.
    return e ? e->animation->name : std::string();
}

bool SkeletonAnimation::isAnimationComplete(int trackIndex) const {
    const TrackEntry* e = state_.getCurrent(trackIndex);
    // A looping track never reports completion.
    return e && e->complete;
}

float SkeletonAnimation::getTrackTime(int trackIndex) const {
    const TrackEntry* e = state_.getCurrent(trackIndex);
    return e ? e->time : 0.f;
}

void SkeletonAnimation::update(float dt) {
    // The pose is a function of the tracks' times: when none moves, it stays.
    // A skeleton handed out for changes by hand keeps them only until the next update.
    if (state_.update(dt * timeScale_) || tracksChanged_ || poseTouched_) poseStale_ = true;
    tracksChanged_ = false;
}

void SkeletonAnimation::pose() const {
    if (!poseStale_) return;
    poseStale_ = false;
    state_.apply(*skeleton_);
    bool changed = skeleton_->updateWorldTransform();
    if (poseTouched_) {
        changed = true;
        poseTouched_ = false;
    }
    const std::vector<Slot>& slots = skeleton_->getSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
        ShownSlot& shown = shownSlots_[i];
        if (shown.attachment != slots[i].attachment || !(shown.color == slots[i].color)) {
            shown = ShownSlot{slots[i].attachment, slots[i].color};
            changed = true;
        }
    }
    if (changed) ++poseVersion_;
}

void SkeletonAnimation::setTimeScale(float timeScale) {
    // Zero is accepted and freezes the tracks; a refused value leaves the current scale in force.
    if (!std::isfinite(timeScale) || timeScale < 0.f) {
        log("SkeletonAnimation: time scale %f refused", double(timeScale));
        return;
    }
    timeScale_ = timeScale;
}

void SkeletonAnimation::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    Texture2D* texture = skeleton_->getData().getTexture();
    if (!texture || !renderer) return;
    // Nothing of it can reach the screen: no pose, no quads.
    const Vec2 origin = nodeToWorld.apply(Vec2(0.f, 0.f));
    // The most the node's transform stretches a length: its largest singular value.
    const AffineTransform& m = nodeToWorld;
    if (!(m.a == stretchOf_[0] && m.b == stretchOf_[1] && m.c == stretchOf_[2] && m.d == stretchOf_[3])) {
        const float sum = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d, det = m.a * m.d - m.b * m.c;
        stretch_ = std::sqrt(0.5f * (sum + std::sqrt(std::max(0.f, sum * sum - 4.f * det * det))));
        stretchOf_[0] = m.a;
        stretchOf_[1] = m.b;
        stretchOf_[2] = m.c;
        stretchOf_[3] = m.d;
    }
    const float r = reach_ * stretch_ * 1.0001f + 0.01f;  // and a hair for rounding
    if (!renderer->isVisible(Rect(origin.x - r, origin.y - r, 2.f * r, 2.f * r))) return;
    pose();
    const Color4F tint(displayedColor_, displayedOpacity_ / 255.f);
    const bool premultiplied = texture->hasPremultipliedAlpha();
    if (quadsPose_ != poseVersion_ || !(quadsTransform_ == nodeToWorld) || !(quadsTint_ == tint) ||
        quadsPremultiplied_ != premultiplied) {
        quads_.clear();
        skeleton_->buildQuads(nodeToWorld, tint, premultiplied, quads_);
        quadsPose_ = poseVersion_;
        quadsTransform_ = nodeToWorld;
        quadsTint_ = tint;
        quadsPremultiplied_ = premultiplied;
    }
    if (quads_.empty()) return;
    renderer->drawQuads(texture, premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED,
                        quads_.data(), quads_.size(), shaderKind_, alphaThreshold_);
}

}  // namespace kit
