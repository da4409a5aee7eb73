// Per-frame cost of the engine's logic: the scheduler with many timers, the action manager with
// many running actions, and whole headless frames of sprite scenes (batched and not).

#include "actions/action_composite.h"
#include "actions/action_interval.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/action_manager.h"
#include "core/director.h"
#include "core/scheduler.h"
#include "nodes/node.h"
#include "nodes/scene.h"
#include "nodes/sprite.h"
#include "nodes/sprite_batch_node.h"
#include "nodes/sprite_frame_cache.h"
#include "render/renderer.h"
#include "render/texture_cache.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace kit;

namespace {

const std::string kData = SKYHOP_BENCH_DATA;

void setUpDirector() {
    Director* d = Director::getInstance();
    d->purge();
    d->setOpenGLView(GLView::createNull(Size(640.f, 1136.f)));
    d->setDesignResolutionSize(320.f, 568.f, ResolutionPolicy::FIXED_WIDTH);
    d->setContentScaleFactor(2.f);
}

// n targets, each with a 0.03 s timer (the score labels' count-up) and a per-frame update.
void BM_SchedulerTick(benchmark::State& state) {
    Scheduler scheduler;
    std::vector<Node*> targets;
    AutoreleasePool pool;
    int calls = 0;
    for (int i = 0; i < state.range(0); ++i) {
        Node* n = Node::create();
        n->retain();
        targets.push_back(n);
        scheduler.schedule([&](float) { ++calls; }, n, 0.03f, false, "count");
        scheduler.scheduleUpdate([&](float) { ++calls; }, n, i % 3, false);
    }
    for (auto _ : state) scheduler.update(1.f / 60.f);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    scheduler.unscheduleAll();
    for (Node* n : targets) n->release();
}
BENCHMARK(BM_SchedulerTick)->Arg(100)->Arg(1000);

// n nodes each running a repeated move sequence.
void BM_ActionStep(benchmark::State& state) {
    setUpDirector();
    AutoreleasePool pool;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    for (int i = 0; i < state.range(0); ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.5f, Vec2(10.f, 0.f)), MoveBy::create(0.5f, Vec2(-10.f, 0.f)))));
    }
    ActionManager* actions = Director::getInstance()->getActionManager();
    for (auto _ : state) actions->update(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Director::getInstance()->purge();
}
BENCHMARK(BM_ActionStep)->Arg(100)->Arg(1000);

// A whole headless frame of n sprites, in a batch node or each on its own.
void BM_FrameOfSprites(benchmark::State& state) {
    setUpDirector();
    const bool batched = state.range(1) != 0;
    AutoreleasePool pool;
    setLogToStderr(false);  // the test sheet's deliberately bad frames are logged
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kData + "sheet.plist");
    setLogToStderr(true);
    Scene* scene = Scene::create();
    Node* parent = batched ? static_cast<Node*>(SpriteBatchNode::create(kData + "sheet.png", state.range(0)))
                           : Node::create();
    scene->addChild(parent);
    for (int i = 0; i < state.range(0); ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName(i % 2 ? "full.png" : "blue.png");
        s->setPosition(float(i % 320), float((i * 7) % 568));
        s->setRotation(float(i));
        parent->addChild(s, i % 5);
    }
    Director::getInstance()->runWithScene(scene);
    for (auto _ : state) Director::getInstance()->mainLoop();
    const Renderer::FrameStats stats = Renderer::getInstance()->getFrameStats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["quads"] = stats.quads;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Director::getInstance()->purge();
    SpriteFrameCache::getInstance()->purge();
}
BENCHMARK(BM_FrameOfSprites)->Args({200, 0})->Args({200, 1})->Args({2000, 0})->Args({2000, 1});

}  // namespace

BENCHMARK_MAIN();
