// The in-process figures of bench/report: the game started as the desktop host starts it
// (GameApp::initRenderer on a 640 x 1136 view, fixed 1/60 s frames, the demo player tapping
// through the title and the mode select into a seeded normal run), then steady play from frame
// `--from` of the program on, frames of the run in progress only.
//   --view null  no GL: the whole engine frame (Director::mainLoop) against the b2World::Step
//                inside it, of the same frames.
//   --view gl    drawn headless through Mesa (the GL finish of every frame included): draw calls
//                and distinct textures per frame (the renderer's counters), heap allocations per
//                frame (the counting allocator: the whole process, the GL driver's threads
//                included, and our own), drawn frames per second of the host's loop (demo player,
//                touches, mainLoop), and the texture memory loaded at start-up (the texture
//                cache's accounting, after the first frame), and the pixels shaded per frame
//                (the renderer's count: quads' areas after clipping), in all and by layer of the
//                play scene (sky, field, display, the rest). With --quads FILE the measured
//                frames are drawn without the renderer's fill saving (every layer whole, as the
//                game drew them before it composed its sky) and written as drawn, for the bare
//                loop to replay.
// Prints one "figure NAME VALUES..." line per figure.
//
// --fill-saving 0 draws as --quads does, without recording (for comparisons by hand).
//
// Usage: report_figures --view gl|null [--seed S] [--from F] [--frames N] [--quads FILE] [--fill-saving 0|1]
#include "TestOsUtils.h"
#include "counting_alloc.h"
#include "demo_player.h"
#include "temp_dir.h"

#include "GameApp.h"
#include "GameAssets.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "base/log.h"
#include "core/application.h"
#include "core/director.h"
#include "nodes/scene.h"
#include "core/gl_view.h"
#include "platform/file_utils.h"
#include "render/renderer.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"
#include "views/offscreen_view.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Options {
    bool gl = true;
    uint32_t seed = 1;
    int from = 600;
    int frames = 600;
    std::string quadsPath;
    bool fillSaving = true;
};

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <typename T>
void printSpread(const char* name, std::vector<T> v) {
    if (v.empty()) {
        std::printf("figure %s none\n", name);
        return;
    }
    std::sort(v.begin(), v.end());
    double sum = 0.0;
    for (T x : v) sum += double(x);
    std::printf("figure %s %g %g %g %g %zu\n", name, double(v.front()), double(v[v.size() / 2]), double(v.back()),
                sum / double(v.size()), v.size());
}

// --- the recorded frames, for the bare loop ----------------------------------------------------

/// Binary, little-endian: "SKQ1", design width and height (float), the textures (count, then
/// each: path length, path, file premultiplied, premultiplied at upload), the frames (count, then
/// each: pieces count, each: texture index or -1, blend src, dst, shader, vertex count, index
/// count, the vertices as the renderer holds them, the indices).
class QuadsWriter {
public:
    void addFrame(const std::vector<kit::Renderer::CapturedPiece>& pieces) {
        std::vector<kit::Renderer::CapturedPiece> frame = pieces;
        for (const auto& p : frame)
            if (p.texture && !textureIndex_.count(p.texture)) {
                textureIndex_[p.texture] = int(textures_.size());
                textures_.push_back(p.texture);
            }
        frames_.push_back(std::move(frame));
    }
    bool write(const std::string& path, const kit::Size& design) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
        auto i32 = [&](int32_t v) { std::fwrite(&v, 4, 1, f); };
        std::fwrite("SKQ1", 1, 4, f);
        std::fwrite(&design.width, 4, 1, f);
        std::fwrite(&design.height, 4, 1, f);
        u32(uint32_t(textures_.size()));
        for (const kit::Texture2D* t : textures_) {
            u32(uint32_t(t->getPath().size()));
            std::fwrite(t->getPath().data(), 1, t->getPath().size(), f);
            u32(t->isFilePremultiplied() ? 1 : 0);
            u32(t->hasPremultipliedAlpha() ? 1 : 0);
        }
        u32(uint32_t(frames_.size()));
        for (const auto& frame : frames_) {
            u32(uint32_t(frame.size()));
            for (const auto& p : frame) {
                i32(p.texture ? textureIndex_.at(p.texture) : -1);
                u32(p.blend.src);
                u32(p.blend.dst);
                u32(uint32_t(p.shader));
                u32(uint32_t(p.vertices.size()));
                u32(uint32_t(p.indices.size()));
                static_assert(sizeof(kit::V2F_C4B_T2F) == 20, "the bare loop reads 20-byte vertices");
                std::fwrite(p.vertices.data(), sizeof(kit::V2F_C4B_T2F), p.vertices.size(), f);
                std::fwrite(p.indices.data(), 2, p.indices.size(), f);
            }
        }
        return std::fclose(f) == 0;
    }

private:
    std::vector<std::vector<kit::Renderer::CapturedPiece>> frames_;
    std::vector<const kit::Texture2D*> textures_;
    std::map<const kit::Texture2D*, int> textureIndex_;
};

/// The pixels the frame's pieces cover, each quad by its bounds on screen (overdraw counted).
double coveredPixels(const std::vector<kit::Renderer::CapturedPiece>& pieces, const kit::Size& design,
                     const kit::Size& frame) {
    const double sx = frame.width / design.width, sy = frame.height / design.height;
    double sum = 0.0;
    for (const auto& p : pieces) {
        for (size_t q = 0; q + 4 <= p.vertices.size(); q += 4) {
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (size_t k = q; k < q + 4; ++k) {
                x0 = std::min(x0, p.vertices[k].vertices.x);
                x1 = std::max(x1, p.vertices[k].vertices.x);
                y0 = std::min(y0, p.vertices[k].vertices.y);
                y1 = std::max(y1, p.vertices[k].vertices.y);
            }
            x0 = std::max(x0, 0.f), y0 = std::max(y0, 0.f);
            x1 = std::min(x1, design.width), y1 = std::min(y1, design.height);
            if (x1 > x0 && y1 > y0) sum += double(x1 - x0) * sx * double(y1 - y0) * sy;
        }
    }
    return sum;
}

// --- the fill by layer ------------------------------------------------------------------------

/// An empty node put into the play scene after a layer: it notes how many pixels the frame had
/// shaded when the walk reached it.
class FillProbe : public kit::Node {
public:
    static FillProbe* create(double* slot) {
        auto* p = new FillProbe();
        p->slot_ = slot;
        return kit::autoreleasedOrNull(p, p->init());
    }
    void draw(kit::Renderer* renderer, const kit::AffineTransform&) override {
        if (renderer) *slot_ = renderer->getCurrentStats().shadedPixels;
    }

private:
    double* slot_ = nullptr;
};

/// The layers of the play scene the fill is told by (by z-order: sky 0, field 1, display 2,
/// then the panels and the cover).
constexpr int kProbeZ[] = {0, 1, 2, 1000};
constexpr const char* kProbeNames[] = {"sky", "field", "display", "panels"};
constexpr int kProbes = 4;

/// A measured frame's mainLoop, out of line so that a profiler can collect those frames alone:
/// valgrind --tool=callgrind --toggle-collect='*measuredLoop*' report_figures --view null
__attribute__((noinline)) void measuredLoop(kit::Director* director) {
    director->mainLoop();
    asm volatile("");  // not folded into the caller
}

// --- the run -------------------------------------------------------------------------------------

int run(const Options& opt) {
    kit::setLogToStderr(false);
    kit::Application::setLanguageOverride("en");
    test_support::TempDir writable;
    kit::FileUtils* files = kit::FileUtils::getInstance();
    files->setResourceRoot(SKYHOP_REPORT_ASSETS);
    files->setWritablePath(writable.path());
    GameAssets::useAssetFolders();
    TestOsUtils::instance()->settings.recordReplays = false;  // a host keeps no record of its replays
    kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());
    kit::Director* director = kit::Director::getInstance();
    director->setFixedStep(true);
    Utils::setRandomSeed(opt.seed);

    constexpr int kW = 640, kH = 1136;
    kit::GLView* view = nullptr;
    if (opt.gl) {
        view = kit::OffscreenView::create(kW, kH);
        if (!view) {
            std::fprintf(stderr, "report_figures: no EGL surfaceless context (Mesa)\n");
            return 1;
        }
    } else {
        view = kit::GLView::createNull(kit::Size(float(kW), float(kH)));
    }
    view->retain();
    if (!GameApp::initRenderer(view, kW, kH)) {
        std::fprintf(stderr, "report_figures: the game could not start\n");
        return 1;
    }
    skyhop::DemoPlayer player(kGameModeNormal, 1);
    kit::Renderer* renderer = kit::Renderer::getInstance();
    const float dt = float(director->getAnimationInterval());

    std::vector<unsigned> calls, textures, callsOverTextures, colourCalls;
    std::vector<double> pixels;  // drawn per frame: the quads' bounds on screen, pixels
    std::vector<double> shaded, blended, byLayer[kProbes + 1];  // screens per frame (the renderer's count)
    double probe[kProbes] = {};
    const kit::Scene* probed = nullptr;
    const double screen = double(kW) * double(kH);
    std::vector<long> heapAll, heapOwn, heapAllAnyFrame, heapOwnAnyFrame;
    std::vector<double> frameWall;
    double loopSum = 0.0, stepSum = 0.0;
    std::vector<double> loopOverStep;  // per frame, for the spread
    int measured = 0, stageFrames = 0;
    std::vector<kit::Renderer::CapturedPiece> pieces;
    QuadsWriter quads;
    const bool recording = opt.gl && !opt.quadsPath.empty();
    // The record is of the frames as they were drawn before the fill was saved.
    renderer->setFillSaving(opt.fillSaving && !recording);
    // REPORT_HEAP_TRACE=1: where the counted allocations come from (to stderr).
    const bool tracing = std::getenv("REPORT_HEAP_TRACE") != nullptr;
    if (tracing) counting_alloc::setTracing(true);

    const int limit = opt.from + opt.frames * 4;
    for (int frame = 1; frame <= limit && measured < opt.frames; ++frame) {
        auto* scene = dynamic_cast<PLXGameScene*>(director->getRunningScene());
        PLXGameMainLayer* field = scene ? scene->getMainLayer() : nullptr;
        const bool playing = field && scene->gameState == kGameStatePlaying && field->getIsStart();
        const bool counted = frame >= opt.from && playing;
        auto stage = [&] {
            return field ? std::make_tuple(field->getChildrenCount(), field->blocks.size(), field->leftWalls.size(),
                                           field->rightWalls.size())
                         : std::make_tuple(size_t(0), size_t(0), size_t(0), size_t(0));
        };
        const auto before = stage();
        if (scene && scene != probed) {
            for (int i = 0; i < kProbes; ++i) scene->addChild(FillProbe::create(&probe[i]), kProbeZ[i]);
            probed = scene;
        }
        for (double& p : probe) p = -1.0;
        if (recording && counted) {
            pieces.clear();
            renderer->setCapture(&pieces);
        }
        TestOsUtils::instance()->clearCalls();  // the stand-in's record is the report's, not the game's
        if (opt.gl && counted) counting_alloc::start();
        const double t0 = seconds();
        const skyhop::DemoAction action = player.frame(director->getRunningScene(), dt);
        if (action.tap) view->tapDesignPoint(action.at);
        const double t1 = seconds();
        if (counted)
            measuredLoop(director);
        else
            director->mainLoop();
        const double t2 = seconds();
        const counting_alloc::Counts heap = counting_alloc::stop();
        renderer->setCapture(nullptr);
        if (frame == 1) {
            kit::TextureCache* cache = kit::TextureCache::getInstance();
            std::printf("figure startup_texture_bytes %zu %zu\n", cache->getTotalBytes(), cache->getTextureCount());
            for (const kit::Texture2D* t : cache->getTextures()) {
                const std::string& path = t->getPath();
                std::printf("texture %s %d %d %zu\n", path.substr(path.find_last_of('/') + 1).c_str(),
                            t->getPixelsWide(), t->getPixelsHigh(), t->getMemoryBytes());
            }
        }
        // The frame that ended the run is not steady play.
        if (!counted || scene->gameState != kGameStatePlaying) continue;
        ++measured;
        if (opt.gl) {
            const kit::Renderer::FrameStats stats = renderer->getFrameStats();
            calls.push_back(stats.drawCalls);
            // A solid colour is drawn with a shader of its own: one kind more on screen.
            const unsigned kinds = stats.textures + (stats.untexturedCalls > 0 ? 1 : 0);
            textures.push_back(kinds);
            colourCalls.push_back(stats.untexturedCalls);
            if (stats.drawCalls > kinds) callsOverTextures.push_back(stats.drawCalls - kinds);
            shaded.push_back(stats.shadedPixels / screen);
            blended.push_back(stats.blendedPixels / screen);
            double last = 0.0;
            for (int i = 0; i < kProbes; ++i) {
                const double at = probe[i] < 0.0 ? last : probe[i];
                byLayer[i].push_back((at - last) / screen);
                last = at;
            }
            byLayer[kProbes].push_back((stats.shadedPixels - last) / screen);
            if (recording) pixels.push_back(coveredPixels(pieces, director->getWinSize(), view->getFrameSize()));
            frameWall.push_back(t2 - t0);
            heapAllAnyFrame.push_back(heap.all);
            heapOwnAnyFrame.push_back(heap.own);
            // A frame in which the stage builds or releases a stretch of the shaft makes nodes.
            if (stage() != before) {
                ++stageFrames;
            } else {
                heapAll.push_back(heap.all);
                heapOwn.push_back(heap.own);
            }
            if (recording) quads.addFrame(pieces);
        } else {
            loopSum += t2 - t1;
            stepSum += field->getLastStepSeconds();
            if (field->getLastStepSeconds() > 0.0) loopOverStep.push_back((t2 - t1) / field->getLastStepSeconds());
        }
    }
    std::printf("figure measured_frames %d\n", measured);
    if (tracing) counting_alloc::printSources(stderr, 25);
    if (opt.gl) {
        printSpread("draw_calls", calls);
        printSpread("textures", textures);
        printSpread("colour_calls", colourCalls);
        std::printf("figure frames_calls_over_textures %zu\n", callsOverTextures.size());
        printSpread("drawn_pixels", pixels);
        printSpread("shaded_screens", shaded);
        std::vector<double> shadedPixels;
        for (double x : shaded) shadedPixels.push_back(x * screen);
        printSpread("shaded_pixels", shadedPixels);
        printSpread("blended_screens", blended);
        for (int i = 0; i <= kProbes; ++i)
            printSpread((std::string("shaded_screens_") + (i < kProbes ? kProbeNames[i] : "other")).c_str(), byLayer[i]);
        printSpread("heap_all_steady", heapAll);
        printSpread("heap_own_steady", heapOwn);
        printSpread("heap_all_any", heapAllAnyFrame);
        printSpread("heap_own_any", heapOwnAnyFrame);
        std::printf("figure stage_frames %d\n", stageFrames);
        double wall = 0.0;
        for (double w : frameWall) wall += w;
        std::printf("figure drawn_fps %g\n", wall > 0.0 ? double(frameWall.size()) / wall : 0.0);
        if (recording && !quads.write(opt.quadsPath, director->getWinSize())) {
            std::fprintf(stderr, "report_figures: %s could not be written\n", opt.quadsPath.c_str());
            return 1;
        }
    } else {
        std::printf("figure frame_over_step %g %g %g\n", stepSum > 0.0 ? loopSum / stepSum : 0.0,
                    measured ? loopSum / measured * 1e6 : 0.0, measured ? stepSum / measured * 1e6 : 0.0);
    }
    GameApp::end();
    view->release();
    return measured > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--view") opt.gl = value != "null";
        else if (key == "--seed") opt.seed = uint32_t(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "--from") opt.from = std::max(1, std::atoi(value.c_str()));
        else if (key == "--frames") opt.frames = std::max(1, std::atoi(value.c_str()));
        else if (key == "--quads") opt.quadsPath = value;
        else if (key == "--fill-saving") opt.fillSaving = value != "0";
        else {
            std::fprintf(stderr, "report_figures: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    return run(opt);
}
