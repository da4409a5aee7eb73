// Visit and submit a tree of 500 sprites: the per-frame CPU cost of drawing, and its draw calls
// and quads. "NoGL" is the null context (logic tests, headless counts), "GL" a surfaceless EGL
// context on Mesa (the submission into GL included, the GPU's work not waited for).
#include "base/autorelease_pool.h"
#include "nodes/node.h"
#include "nodes/scene.h"
#include "nodes/sprite.h"
#include "nodes/sprite_batch_node.h"
#include "render/egl_offscreen.h"
#include "render/renderer.h"
#include "render/texture2d.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace kit {
namespace {

constexpr int kSprites = 500;

Texture2D* makeTexture(uint8_t shade) {
    std::vector<uint8_t> px(64 * 64 * 4, shade);
    Texture2D* t = Texture2D::createWithPixels(px.data(), 64, 64, true);
    t->retain();
    return t;
}

// A scene of 500 sprites with varied position, rotation, scale and opacity; textures alternate
// every `run` sprites (0: all one texture). batched: under a SpriteBatchNode.
Scene* makeTree(Texture2D* a, Texture2D* b, int run, bool batched) {
    Scene* scene = Scene::create();
    Node* parent = scene;
    if (batched) {
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(a);
        scene->addChild(batch);
        parent = batch;
    }
    for (int i = 0; i < kSprites; ++i) {
        Texture2D* t = (run > 0 && (i / run) % 2) ? b : a;
        Sprite* s = Sprite::createWithTexture(t, Rect(0, 0, 16, 16));
        s->setPosition(Vec2(float((i * 37) % 320), float((i * 53) % 568)));
        s->setRotation(float(i % 360));
        s->setScale(0.5f + float(i % 7) * 0.25f);
        s->setOpacity(uint8_t(128 + i % 128));
        parent->addChild(s, i % 5);
    }
    scene->retain();
    return scene;
}

void runFrames(benchmark::State& state, Scene* scene) {
    Renderer* r = Renderer::getInstance();
    for (auto _ : state) {
        r->beginFrame(Size(320, 568), Size(640, 1136));
        scene->visit(r, AffineTransform::identity());
        r->endFrame();
    }
    const Renderer::FrameStats s = r->getFrameStats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["quads"] = s.quads;
    state.counters["sprites/s"] = benchmark::Counter(double(kSprites), benchmark::Counter::kIsIterationInvariantRate);
}

EglOffscreen* glContext(bool on) {
    static EglOffscreen* egl = nullptr;
    if (on && !egl) {
        egl = new EglOffscreen();
        if (!egl->create(640, 1136)) return nullptr;
    }
    if (!on && egl) {
        egl->destroyContext();
        delete egl;
        egl = nullptr;
    }
    return egl;
}

// Arguments: texture run length (0 = one texture), batched (0/1), GL (0/1).
void BM_Visit500Sprites(benchmark::State& state) {
    AutoreleasePool pool;
    const bool gl = state.range(2) != 0;
    if (gl && !glContext(true)) {
        state.SkipWithError("no EGL context");
        return;
    }
    if (!gl) glContext(false);
    Texture2D* a = makeTexture(200);
    Texture2D* b = makeTexture(100);
    Scene* scene = makeTree(a, b, int(state.range(0)), state.range(1) != 0);
    runFrames(state, scene);
    scene->release();
    a->release();
    b->release();
}

BENCHMARK(BM_Visit500Sprites)
    ->ArgNames({"run", "batched", "gl"})
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kit

BENCHMARK_MAIN();
