/*
 * Renders each scene whole into its own off-screen target, then lays the two pictures over the
 * destination, the old one with falling alpha. The targets are made on demand in visit at the
 * destination's pixel size, reused from frame to frame and given back in onExit. Timing comes from
 * the base class through getProgress.
 */
#include "nodes/transition_cross_fade.h"

#include "render/render_target.h"
#include "render/texture2d.h"

#include <cmath>

namespace kit {

TransitionCrossFade* TransitionCrossFade::create(float seconds, Scene* inScene) {
    auto* t = new TransitionCrossFade();
    return autoreleasedOrNull(t, t->initWithDuration(seconds, inScene));
}

TransitionCrossFade::~TransitionCrossFade() {
    safeRelease(inTarget_);
    safeRelease(outTarget_);
}

void TransitionCrossFade::onExit() {
    TransitionScene::onExit();
    // The targets are a frame's worth of memory each; give them back once done.
    safeRelease(inTarget_);
    safeRelease(outTarget_);
}

// Keeps a target of the right size, replaces one whose size differs and creates a missing one. The
// second test relies on safeRelease clearing the pointer. After a failure, a target already made
// stays for the next try.
bool TransitionCrossFade::ensureTargets(int w, int h) {
    for (RenderTarget** t : {&inTarget_, &outTarget_}) {
        if (*t && ((*t)->getPixelsWide() != w || (*t)->getPixelsHigh() != h)) safeRelease(*t);
        if (!*t) {
            RenderTarget* made = RenderTarget::create(w, h);
            if (!made) return false;
            safeAssign(*t, made);
        }
    }
    return true;
}

void TransitionCrossFade::visit(Renderer* renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    const Size points = renderer->getDestinationSize();
    const Size pixels = renderer->getDestinationSizeInPixels();
    const int pw = int(std::lround(pixels.width)), ph = int(std::lround(pixels.height));
    if (!outScene_ || pw < 1 || ph < 1 || !ensureTargets(pw, ph)) {
        TransitionScene::visit(renderer, parentToWorld);  // nothing to fade from: a plain cut
        return;
    }
    const Color4F background = renderer->getClearColor();
    struct Pass {
        RenderTarget* target;
        Scene* scene;
    };
    for (const Pass& p : {Pass{inTarget_, inScene_}, Pass{outTarget_, outScene_}}) {
        renderer->pushRenderTarget(p.target, points);
        // The targets are reused, so last frame's picture has to be wiped first.
        renderer->clear(background);
        p.scene->visit(renderer, parentToWorld);
        renderer->popRenderTarget();
    }
    // Target rows come from the bottom: v grows upwards.
    auto quad = [&](uint8_t alpha) {
        const Color4B c(alpha, alpha, alpha, alpha);  // premultiplied white
        Quad q;
        q.bl = {{0.f, 0.f}, c, 0.f, 0.f};
        q.br = {{points.width, 0.f}, c, 1.f, 0.f};
        q.tl = {{0.f, points.height}, c, 0.f, 1.f};
        q.tr = {{points.width, points.height}, c, 1.f, 1.f};
        return q;
    };
    // The new scene is drawn at full strength without blending, so only the old one needs a fade.
    const Quad in = quad(255);
    renderer->drawQuads(inTarget_->getTexture(), BlendFunc::DISABLE, &in, 1);
    const float fade = 1.f - getProgress();
    // Progress 0.25 gives a fade of 0.75 and an alpha of 191 (255 x 0.75 = 191.25, rounded). At
    // progress 1 the alpha is 0.
    const Quad out = quad(uint8_t(std::lround(255.f * (fade < 0.f ? 0.f : fade))));
    renderer->drawQuads(outTarget_->getTexture(), BlendFunc::ALPHA_PREMULTIPLIED, &out, 1);
}

}  // namespace kit
