// What a steady frame of play costs with every layer of the play scene up (field, sky, head-up
// display, and the hidden pause panel, result panel and cover), drawn headless through Mesa:
//   1. draw calls per frame against the distinct textures on screen, and the nodes where a batch
//      breaks (predicted from the drawing order, checked against the renderer's own count);
//   2. the time of a whole drawn frame (Director::mainLoop, the GL finish included) against the
//      same seeded run with the field only;
//   3. operator new calls per frame after warm-up, with their top sources. Only C++ allocations
//      count: the GL driver's own mallocs are Mesa's, not ours.
// The run is a seeded normal run under the autoplay policy; the policy's own work is not counted.
//
// Usage: runflow_frame_report [--frames N] [--seed S]
#include "autoplay.h"
#include "game_fixture.h"

#include "Managers/PLXGameManager.h"
#include "Data/PLXCommonInfoEntity.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "base/log.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "nodes/clipping_node.h"
#include "nodes/layer_color.h"
#include "nodes/particle_system.h"
#include "nodes/render_texture.h"
#include "nodes/sprite.h"
#include "nodes/sprite_batch_node.h"
#include "nodes/sprite_frame_cache.h"
#include "views/offscreen_view.h"
#include "render/renderer.h"
#include "skeleton/skeleton_animation.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

// --- counting allocator ------------------------------------------------------------------------
namespace {
// Depth of each recorded stack. The innermost entries belong to the hook and operator new
// themselves, so fewer than twelve remain for the callers that printSources names.
constexpr int kDepth = 12;
// Allocations past this number still raise g_allocations but leave no stack, so the source list
// covers the first 4096 counted ones.
constexpr size_t kMaxRecords = 4096;
// Fixed-size storage in a static table, so keeping a stack needs no heap memory of its own while
// the heap is being counted.
struct AllocRecord {
    void* frames[kDepth];
    int depth;
};
// Open only around Director::mainLoop in the measured frames of a heap-counting run. It is
// process-wide, so allocations of other threads in that window count too.
std::atomic<bool> g_counting{false};
// Set back to zero for each measured frame, unlike g_recordCount, which keeps growing so that the
// stacks of the whole run are gathered.
std::atomic<long> g_allocations{0};
AllocRecord g_records[kMaxRecords];
std::atomic<size_t> g_recordCount{0};
// Set while the current thread is inside the hook. Each thread has its own flag, so one thread
// taking a stack does not hide the allocations of another.
thread_local bool t_inHook = false;

// Called by the replaced operator new before memory is taken. If backtrace itself allocates
// through operator new, the nested call returns at once; without the flag it would be counted and
// could recurse without end.
void noteAllocation() {
    if (!g_counting.load(std::memory_order_relaxed) || t_inHook) return;
    t_inHook = true;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // The atomic increment gives each caller its own slot, so two threads never write the same
    // record. The index may run past the table, hence the test below and the clamp in
    // printSources.
    const size_t i = g_recordCount.fetch_add(1, std::memory_order_relaxed);
    if (i < kMaxRecords) g_records[i].depth = backtrace(g_records[i].frames, kDepth);
    t_inHook = false;
}
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Replaces the global operator, so plain C++ allocations of the engine, the game and this tool
// pass the hook. A size of 0 becomes 1 because malloc(0) may return null, which would wrongly end
// in bad_alloc. The forms for over-aligned types are not replaced and go uncounted.
void* operator new(std::size_t size) {
    noteAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards rather than calling the hook itself, so an array allocation is counted once, not twice.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
// Every replaced new takes its memory from malloc, so every delete must hand it to free; the two
// sets have to be changed together.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// --- the run ----------------------------------------------------------------------------------

constexpr int kRepeats = 3;

// Defaults used when the command line does not override them; frames counts the measured frames
// only, the warm-up comes on top.
struct Options {
    int frames = 600;
    uint32_t seed = 7;
};

// The monotonic clock gives elapsed time, the process clock the CPU time summed over all threads.
// Only differences between two readings are used.
double nowSeconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

/// A play scene of the active mode running on the director; fieldOnly strips every run-flow layer.
PLXGameScene* startScene(bool fieldOnly) {
    kit::Director* director = kit::Director::getInstance();
    // The previous run's director state and shared scene are dropped first, so each run builds its
    // scene anew rather than continuing an old one.
    director->purge();
    PLXGameScene::clearSharedInstance();
    PLXGameScene* scene = PLXGameScene::createSharedInstance();
    if (!scene) return nullptr;
    // The layers are removed before the scene is run, so not even the first frame contains them.
    if (fieldOnly)
        for (int tag : {kGameSceneTagInfo, kGameSceneTagPause, kGameSceneTagResult, kGameSceneTagBg, kGameSceneTagCover})
            scene->removeChildByTag(tag);
    director->runWithScene(scene);
    return scene;
}

// Figures of one mainLoop call, times in seconds. allocations stays 0 in runs that do not count
// the heap.
struct Frame {
    double wall = 0.0, cpu = 0.0;
    unsigned drawCalls = 0;
    long allocations = 0;
};

// frames holds fewer entries than asked for when the run ends early, and none when the scene could
// not be created or play stopped during warm-up.
struct RunFigures {
    std::vector<Frame> frames;
    bool ended = false;
};

/// Plays the seeded run: warm-up frames, then `measured` frames of steady play.
RunFigures play(bool fieldOnly, const Options& opt, int warmup, bool countHeap, PLXGameScene** out = nullptr) {
    RunFigures figures;
    // The seed must be set before the scene is built: draws made during construction then repeat,
    // and only emitters made after this call use the seeded generator.
    Utils::setRandomSeed(opt.seed);
    PLXGameScene* scene = startScene(fieldOnly);
    if (!scene) return figures;
    PLXGameMainLayer* field = scene->getMainLayer();
    skyhop::AutoplayDriver driver(field);
    kit::Director* director = kit::Director::getInstance();
    const float dt = float(director->getAnimationInterval());
    for (int i = 0; i < warmup + opt.frames; ++i) {
        // The policy acts before counting opens and before the clocks are read, which keeps its
        // cost out of the figures.
        driver.frame(dt);
        const bool measured = i >= warmup;
        if (measured && countHeap) {
            // Zeroed before the gate opens, so the count belongs to this frame alone.
            g_allocations = 0;
            g_counting = true;
        }
        const double w0 = nowSeconds(CLOCK_MONOTONIC), c0 = nowSeconds(CLOCK_PROCESS_CPUTIME_ID);
        director->mainLoop();
        const double w1 = nowSeconds(CLOCK_MONOTONIC), c1 = nowSeconds(CLOCK_PROCESS_CPUTIME_ID);
        // Closed before the bookkeeping below, otherwise the growth of figures.frames would be
        // reported as an allocation of the game.
        g_counting = false;
        // Not playing is tolerated during warm-up, when the field may not have started yet. In the
        // measured part it ends the run, and the frame in which it shows is not recorded.
        if (scene->gameState != kGameStatePlaying || !field->getIsStart()) {
            if (measured) {
                figures.ended = true;
                break;
            }
            continue;
        }
        if (!measured) continue;
        Frame f;
        f.wall = w1 - w0;
        f.cpu = c1 - c0;
        // Read straight after mainLoop, while the renderer's statistics still describe the frame
        // just timed.
        f.drawCalls = kit::Renderer::getInstance()->getFrameStats().drawCalls;
        f.allocations = countHeap ? g_allocations.load() : 0;
        figures.frames.push_back(f);
    }
    // The scene stays on the director after the return, so the caller can inspect it until the
    // next startScene.
    if (out) *out = scene;
    return figures;
}

// --- batches predicted from the drawing order -------------------------------------------------

struct DrawItem {
    // Compared by address only, never read through. It is null for a plain colour layer and the
    // node's own address for an item with its own pass.
    const void* texture;
    // The shader kind as a number, or -1 for an own pass, which printBatches never merges with a
    // neighbour.
    int shader;
    unsigned blendSrc, blendDst;
    std::string who;
};

// Gives the class name, plus the tag if one is set, as in kit::Sprite#3. The demangled text comes
// from malloc and must be freed here; free accepts the null of a failed call.
std::string nodeName(const kit::Node* node) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*node).name();
    std::free(demangled);
    if (node->getTag() != kit::Node::kInvalidTag) name += "#" + std::to_string(node->getTag());
    return name;
}

// Builds the path from the node upwards by prepending, as in A > B > C. The root has no parent and
// is left out, so its own path is empty.
std::string pathOf(const kit::Node* node) {
    std::string path;
    for (const kit::Node* n = node; n && n->getParent(); n = n->getParent())
        path = nodeName(n) + (path.empty() ? "" : " > " + path);
    return path;
}

/// Appends what node and its subtree draw, in the renderer's order (negative z, self, the rest).
void collect(kit::Node* node, std::vector<DrawItem>& items) {
    // An invisible node hides its whole subtree, so nothing below it is visited.
    if (!node->isVisible()) return;
    // The two child loops below rely on ascending z order; with unsorted children the first loop
    // would stop too early and the predicted order would be wrong.
    node->sortAllChildren();
    // A batch node counts as a single item whatever it holds, so its children are not walked.
    if (auto* batch = dynamic_cast<kit::SpriteBatchNode*>(node)) {
        items.push_back({batch->getTexture(), int(batch->getShaderKind()), batch->getBlendFunc().src,
                         batch->getBlendFunc().dst, pathOf(node)});
        return;
    }
    // The marker breaks the batch at this point; there is no return, so the children are still
    // collected after it.
    if (dynamic_cast<kit::ClippingNode*>(node) || dynamic_cast<kit::RenderTexture*>(node))
        items.push_back({node, -1, 0, 0, pathOf(node) + " (own pass)"});
    const auto& children = node->getChildren();
    size_t i = 0;
    // The index outlives this loop: children below zero come before the node's own item, and the
    // last loop resumes at the first child with z of 0 or more.
    for (; i < children.size() && children.at(i)->getZOrder() < 0; ++i) collect(children.at(i), items);
    if (auto* sprite = dynamic_cast<kit::Sprite*>(node)) {
        // A sprite without a texture or with zero width adds no item, but its children are still
        // visited.
        if (sprite->getTexture() && sprite->getContentSize().width > 0.f)
            items.push_back({sprite->getTexture(), int(sprite->getShaderKind()), sprite->getBlendFunc().src,
                             sprite->getBlendFunc().dst, pathOf(node)});
    } else if (auto* colour = dynamic_cast<kit::LayerColor*>(node)) {
        // A fully transparent layer adds no item, so it does not split the batches on either side
        // of it.
        if (colour->getDisplayedOpacity() > 0)
            items.push_back({nullptr, int(kit::ShaderKind::Color), colour->getBlendFunc().src, colour->getBlendFunc().dst,
                             pathOf(node)});
    } else if (auto* skeleton = dynamic_cast<kit::SkeletonAnimation*>(node)) {
        // A skeleton whose slots are all transparent submits nothing (a faded banner).
        std::vector<kit::Quad> quads;
        if (skeleton->getSkeleton().buildQuads(kit::AffineTransform::identity(), kit::Color4F(1, 1, 1, 1), false, quads))
          items.push_back({skeleton->getSkeletonData().getTexture(), int(skeleton->getShaderKind()),
                         kit::BlendFunc::ALPHA_PREMULTIPLIED.src, kit::BlendFunc::ALPHA_PREMULTIPLIED.dst, pathOf(node)});
    } else if (auto* particles = dynamic_cast<kit::ParticleSystem*>(node)) {
        items.push_back({particles->getTexture(), int(particles->getShaderKind()), particles->getBlendFunc().src,
                         particles->getBlendFunc().dst, pathOf(node)});
    }
    for (; i < children.size(); ++i) collect(children.at(i), items);
}

// Rebuilds the batches from the drawing order and prints them beside measured, the renderer's own
// count, so a disagreement between the two is visible.
void printBatches(kit::Scene* scene, unsigned measured) {
    std::vector<DrawItem> items;
    collect(scene, items);
    std::set<const void*> textures;
    std::vector<std::vector<const DrawItem*>> batches;
    for (const DrawItem& item : items) {
        if (item.texture) textures.insert(item.texture);
        // Comparing with the first item of the last batch is enough, since all items in a batch
        // share texture, shader and blend function.
        const DrawItem* last = batches.empty() ? nullptr : batches.back().front();
        // Only neighbours can merge. Textures A, A, B, A with equal shader and blending give three
        // batches from two textures, a ratio of 1.50 if the renderer also counted three.
        const bool same = last && last->shader >= 0 && item.shader >= 0 && last->texture == item.texture &&
                          last->shader == item.shader && last->blendSrc == item.blendSrc && last->blendDst == item.blendDst;
        if (same)
            batches.back().push_back(&item);
        else
            batches.push_back({&item});
    }
    std::printf("distinct textures on screen: %zu; predicted batches: %zu (renderer counted %u)\n", textures.size(),
                batches.size(), measured);
    std::printf("draw calls / textures: %.2f\n", textures.empty() ? 0.0 : double(measured) / double(textures.size()));
    for (size_t b = 0; b < batches.size(); ++b) {
        std::printf("  batch %zu: %zu node(s), starts at %s\n", b + 1, batches[b].size(), batches[b].front()->who.c_str());
    }
}

// --- allocation sources ----------------------------------------------------------------------

std::string symbolOf(void* address) {
    // dladdr finds only symbols visible to the dynamic linker; any other address gives "?", which
    // isPlumbing then skips.
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_sname) return "?";
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : info.dli_sname;
    std::free(demangled);
    // Cuts the parameter list, so kit::Node::addChild(kit::Node*, int) becomes kit::Node::addChild
    // and overloads share one name.
    const size_t paren = name.find('(');
    return paren == std::string::npos ? name : name.substr(0, paren);
}

// Picks out frames that say nothing about who wanted the memory. Here rfind with position 0 is a
// prefix test, while noteAllocation may stand anywhere in the name.
bool isPlumbing(const std::string& s) {
    return s == "?" || s.rfind("operator new", 0) == 0 || s.rfind("std::", 0) == 0 || s.find("noteAllocation") != std::string::npos ||
           s.rfind("__gnu_cxx", 0) == 0 || s.rfind("kit::Vector", 0) == 0;
}

void printSources() {
    // g_recordCount may exceed the table, for instance 5000 against 4096, and only the filled
    // slots may be read.
    const size_t n = std::min(g_recordCount.load(), kMaxRecords);
    std::map<std::string, int> bySource;
    for (size_t i = 0; i < n; ++i) {
        std::string source = "?";
        std::string chain;
        int shown = 0;
        // Frame 0 is the hook itself. Up to three useful names are joined from the innermost
        // outwards, so in "A < B" the function B is further up the stack than A.
        for (int d = 1; d < g_records[i].depth && shown < 3; ++d) {
            const std::string s = symbolOf(g_records[i].frames[d]);
            if (isPlumbing(s)) continue;
            chain += (shown ? " < " : "") + s;
            ++shown;
        }
        if (!chain.empty()) source = chain;
        ++bySource[source];
    }
    std::vector<std::pair<int, std::string>> sorted;
    for (auto& [s, count] : bySource) sorted.push_back({count, s});
    // Pairs compare by count first, and the reverse iterators turn that into descending order.
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("top allocation sources (%zu recorded):\n", n);
    for (size_t i = 0; i < sorted.size() && i < 10; ++i) std::printf("  %5d  %s\n", sorted[i].first, sorted[i].second.c_str());
}

// Takes a copy, so sorting leaves the caller's order alone. For an even number it returns the
// upper middle value: of four, the third smallest. An empty list gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    // The bound guarantees a value after each option read; the inner increment consumes that
    // value, and unknown arguments are passed over.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames")) opt.frames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--seed")) opt.seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
    }
    kit::setLogToStderr(false);
    test_support::loadGameAssets();
    kit::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("std_parts_1.plist");
    kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());
    PLXGameManager::sharedInstance()->activeMode = kGameModeNormal;
    PLXGameManager::sharedInstance()->commonEt->isSound = true;

    kit::OffscreenView* view = kit::OffscreenView::create(640, 1136);
    if (!view) {
        std::fprintf(stderr, "no EGL surfaceless context (Mesa)\n");
        return 1;
    }
    kit::Director* director = kit::Director::getInstance();
    director->setOpenGLView(view);
    director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
    director->setContentScaleFactor(2.f);
    void* warm[4];
    backtrace(warm, 4);  // loads the unwinder before anything is counted

    const int warmup = 240;  // load, start banner, the first segments
    std::printf("steady play: seeded normal run (seed %u), %d frames after %d warm-up frames, 640 x 1136 pixels\n",
                opt.seed, opt.frames, warmup);

    // 1 and 3: every layer, heap counted.
    PLXGameScene* scene = nullptr;
    // This run supplies draw calls and allocations but no times, since taking a stack at each
    // allocation slows the frame.
    RunFigures all = play(false, opt, warmup, true, &scene);
    if (all.frames.empty()) {
        std::fprintf(stderr, "the run ended before steady play; try another --seed\n");
        return 1;
    }
    unsigned maxCalls = 0;
    double calls = 0.0;
    long allocs = 0, maxAllocs = 0, framesWithAllocs = 0;
    for (const Frame& f : all.frames) {
        maxCalls = std::max(maxCalls, f.drawCalls);
        calls += f.drawCalls;
        allocs += f.allocations;
        maxAllocs = std::max(maxAllocs, f.allocations);
        // The comparison adds 1 or 0, giving the number of frames with at least one allocation.
        framesWithAllocs += f.allocations > 0;
    }
    std::printf("\n[draw calls] every layer: mean %.2f, max %u per frame over %zu frames%s\n", calls / all.frames.size(),
                maxCalls, all.frames.size(), all.ended ? " (the run ended early)" : "");
    // Has to come before the timed runs, because startScene drops the scene this pointer refers
    // to.
    printBatches(scene, all.frames.back().drawCalls);
    std::printf("\n[heap] operator new per steady frame: mean %.2f, max %ld, %ld of %zu frames allocate\n",
                double(allocs) / all.frames.size(), maxAllocs, framesWithAllocs, all.frames.size());
    printSources();

    // 2: the same run timed with every layer and with the field only (no counting). The machine
    // may be busy: the runs alternate, and each figure is the best of kRepeats medians.
    struct Timing {
        // Starts far above any real frame time, so the first median replaces it.
        double wall = 1e9, cpu = 1e9;
        size_t frames = 0;
        unsigned drawCalls = 0;
    };
    // Both results are filled by alternating the two variants, so a slow spell of the machine
    // tends to hit both. The parameter all hides the figures of the counted run.
    auto timeRuns = [&](Timing& all, Timing& field) {
        for (int rep = 0; rep < kRepeats; ++rep) {
            for (bool fieldOnly : {false, true}) {
                RunFigures r = play(fieldOnly, opt, warmup, false);
                std::vector<double> w, c;
                for (const Frame& f : r.frames) w.push_back(f.wall), c.push_back(f.cpu);
                Timing& t = fieldOnly ? field : all;
                // Wall and CPU minima are kept separately and may come from different repeats.
                t.wall = std::min(t.wall, median(w));
                t.cpu = std::min(t.cpu, median(c));
                // Frame and draw call numbers come from the last repeat, not from the one with the
                // best time.
                t.frames = r.frames.size();
                t.drawCalls = r.frames.empty() ? 0 : r.frames.back().drawCalls;
            }
        }
    };
    Timing glAll, glField;
    timeRuns(glAll, glField);
    std::printf("\n[frame time] best of %d medians over the steady frames (wall / process CPU, GL finish included)\n",
                kRepeats);
    std::printf("  every layer: %.3f ms / %.3f ms (%zu frames)\n", glAll.wall * 1e3, glAll.cpu * 1e3, glAll.frames);
    std::printf("  field only : %.3f ms / %.3f ms (%zu frames, %u draw calls)\n", glField.wall * 1e3, glField.cpu * 1e3,
                glField.frames, glField.drawCalls);
    // Extra cost relative to the field alone: 1.5 ms against 1.2 ms prints +25.0 %.
    std::printf("  the layers add %+.1f %% wall, %+.1f %% CPU\n", (glAll.wall / glField.wall - 1.0) * 100.0,
                (glAll.cpu / glField.cpu - 1.0) * 100.0);

    // Our own code alone: the same frames on the null view (the tree is walked and the quads are
    // built and counted, nothing reaches GL).
    director->purge();
    // Swapping the view leaves the seed, frame numbers and warm-up unchanged, so these figures can
    // be set against the GL ones above.
    director->setOpenGLView(kit::GLView::createNull(kit::Size(640.f, 1136.f)));
    director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
    Timing nullAll, nullField;
    timeRuns(nullAll, nullField);
    std::printf("  without GL (our code only, CPU): every layer %.1f us, field only %.1f us, the layers add %+.1f %%\n",
                nullAll.cpu * 1e6, nullField.cpu * 1e6, (nullAll.cpu / nullField.cpu - 1.0) * 100.0);
    director->purge();
    PLXGameScene::clearSharedInstance();
    return 0;
}
