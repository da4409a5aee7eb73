// The skeleton reader on arbitrary text, and the pose math on whatever it accepts: every
// animation applied at a spread of times, world transforms and quads built from the result.

#include "render/renderer.h"
#include "skeleton/animation_state.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_json.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Regions named like those of the seed files, so accepted skeletons get past the atlas check.
const char* kAtlas =
    "page.png\nsize: 256, 256\n"
    "red\n  xy: 0, 0\n  size: 8, 8\n"
    "green\n  xy: 8, 0\n  size: 4, 8\n  orig: 8, 8\n  offset: 2, 0\n"
    "body\n  xy: 0, 16\n  size: 76, 76\n"
    "face\n  xy: 80, 16\n  size: 48, 40\n"
    "wing_left\n  xy: 0, 100\n  size: 52, 44\n"
    "wing_right\n  xy: 60, 100\n  size: 52, 44\n";

std::shared_ptr<const kit::Atlas> atlas() {
    static std::shared_ptr<const kit::Atlas> a = [] {
        auto p = std::make_shared<kit::Atlas>();
        if (!p->parse(kAtlas)) __builtin_trap();
        return p;
    }();
    return a;
}

void pose(const std::shared_ptr<const kit::SkeletonData>& data) {
    kit::Skeleton skeleton(data);
    kit::AnimationState state;
    std::vector<kit::Quad> quads;
    for (const kit::SkeletonClip& a : data->animations) {
        if (!std::isfinite(a.duration) || a.duration < 0.f) __builtin_trap();
        for (bool loop : {false, true}) {
            state.setAnimation(0, &a, loop);
            for (float step : {0.f, a.duration * 0.37f, a.duration * 0.5f, 1.f / 60.f, a.duration + 1.f, -0.25f}) {
                state.update(step);
                state.apply(skeleton);
                skeleton.updateWorldTransform();
                quads.clear();
                skeleton.buildQuads(kit::AffineTransform::identity(), kit::Color4F(), true, quads);
                const kit::TrackEntry* e = state.getCurrent(0);
                if (!e || e->time < 0.f || e->time > a.duration) __builtin_trap();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string json(reinterpret_cast<const char*>(bytes), size);
    std::string error;
    std::shared_ptr<const kit::SkeletonData> data = kit::SkeletonJson::read(json, 0.5f, atlas(), &error);
    if (!data) {
        if (error.empty()) __builtin_trap();
        // Region names aside, the rest of the file may still be good: read it without the atlas.
        data = kit::SkeletonJson::read(json, 0.5f, nullptr, &error);
    }
    if (data) pose(data);
    return 0;
}
