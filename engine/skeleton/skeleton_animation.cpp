/*
 * Scene node that plays skeleton clips and draws the posed result. Initialisation obtains shared
 * data, builds the skeleton and schedules update(), which advances the tracks and rebuilds the
 * pose; draw() then turns that pose into quads. The track and clip methods use skeleton_ without a
 * null check, so they need a node whose initialisation succeeded.
 */
#include "skeleton/skeleton_animation.h"

#include "base/log.h"
#include "core/director.h"
#include "render/texture2d.h"
#include "skeleton/skeleton_data_cache.h"

#include <cmath>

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

bool SkeletonAnimation::initWithData(std::shared_ptr<const SkeletonData> data) {
    if (!data || !Node::init()) return false;
    skeleton_ = std::make_unique<Skeleton>(std::move(data));
    scheduleUpdate();
    return true;
}

bool SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    // The track keeps this raw pointer, so the data must stay alive while it plays; skeleton_
    // shares ownership of that data.
    const SkeletonClip* animation = skeleton_->getData().findAnimation(name);
    if (!animation) {
        log("SkeletonAnimation: no animation \"%s\" in %s", name.c_str(), skeleton_->getData().name.c_str());
        return false;
    }
    if (!state_.setAnimation(trackIndex, animation, loop)) {
        log("SkeletonAnimation: no track %d (tracks are 0 to %d)", trackIndex, AnimationState::kMaxTracks - 1);
        return false;
    }
    return true;
}

void SkeletonAnimation::clearTrack(int trackIndex) { state_.clearTrack(trackIndex); }

void SkeletonAnimation::clearTracks() { state_.clearTracks(); }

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

// The order matters: times, then local pose, then world transforms. apply() starts from the setup
// pose on each call, so bone or slot values set by hand between updates are overwritten, even at
// time scale 0.
void SkeletonAnimation::update(float dt) {
    state_.update(dt * timeScale_);
    state_.apply(*skeleton_);
    skeleton_->updateWorldTransform();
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
    // Opacity runs from 0 to 255, so 51 becomes an alpha of 0.2.
    const Color4F tint(displayedColor_, displayedOpacity_ / 255.f);
    const bool premultiplied = texture->hasPremultipliedAlpha();
    // The vector is a member so that its storage is reused from frame to frame.
    quads_.clear();
    if (skeleton_->buildQuads(nodeToWorld, tint, premultiplied, quads_) == 0) return;
    // The blend function must match the flag given to buildQuads(): a mismatch would apply alpha
    // twice or not at all. All slots share one texture and go out in a single call, in drawing
    // order.
    renderer->drawQuads(texture, premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED,
                        quads_.data(), quads_.size(), shaderKind_, alphaThreshold_);
}

}  // namespace kit
