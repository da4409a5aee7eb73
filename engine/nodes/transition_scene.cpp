/*
 * Keeps two scenes going for a time and then hands the stage to the incoming one. onEnter resets
 * the clock and enters inScene_, update advances the progress, and finish asks the Director to
 * replace this transition with inScene_. The closing calls to both scenes are made in onExit, when
 * the transition itself leaves the stage. setOutScene has to come before onEnter, or the outgoing
 * scene is not told that it is leaving.
 */
#include "nodes/transition_scene.h"

#include "base/log.h"
#include "core/director.h"
#include "input/touch_dispatcher.h"

namespace kit {

TransitionScene* TransitionScene::create(float seconds, Scene* inScene) {
    auto* t = new TransitionScene();
    return autoreleasedOrNull(t, t->initWithDuration(seconds, inScene));
}

bool TransitionScene::initWithDuration(float seconds, Scene* inScene) {
    if (!inScene || inScene == this || !Scene::init()) return false;
    if (inScene->isRunning()) {
        log("TransitionScene: the incoming scene is already on the stage");
        return false;
    }
    // A negative or NaN duration becomes 0, so the first update ends the transition.
    duration_ = seconds > 0.f ? seconds : 0.f;
    safeAssign(inScene_, inScene);
    return true;
}

TransitionScene::~TransitionScene() {
    safeRelease(inScene_);
    safeRelease(outScene_);
}

void TransitionScene::setOutScene(Scene* scene) { safeAssign(outScene_, scene); }

void TransitionScene::onEnter() {
    Scene::onEnter();
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(false);
    elapsed_ = 0.0;
    progress_ = 0.f;
    finished_ = false;
    if (outScene_ && outScene_->isRunning()) outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
    onProgress(0.f);
    scheduleUpdate();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // With a duration of 2, an elapsed time of 0.5 gives 0.25. From 2 onwards the result is
    // exactly 1, which triggers finish below. Testing the duration first avoids a division by
    // zero.
    progress_ = duration_ > 0.f && elapsed_ < duration_ ? static_cast<float>(elapsed_ / duration_) : 1.f;
    onProgress(progress_);
    if (progress_ >= 1.f) finish();
}

void TransitionScene::finish() {
    // Lets onProgress call finish itself: the call that follows in update then does nothing.
    if (finished_) return;
    finished_ = true;
    progress_ = 1.f;
    unscheduleUpdate();
    Director::getInstance()->replaceScene(inScene_);
}

void TransitionScene::onExit() {
    Scene::onExit();
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
    if (outScene_ && outScene_->isRunning()) outScene_->onExit();
    if (inScene_->isRunning()) inScene_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (outScene_) outScene_->cleanup();
}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    Scene* first = isInSceneOnTop() ? outScene_ : inScene_;
    Scene* second = isInSceneOnTop() ? inScene_ : outScene_;
    if (first) first->visit(renderer, parentToWorld);
    if (second) second->visit(renderer, parentToWorld);
}

}  // namespace kit
