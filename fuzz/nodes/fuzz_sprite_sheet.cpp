// Any bytes as a sprite-sheet description: the reader never fails unsafely, and every frame it
// accepts is a finite rectangle inside the texture with an untrimmed size that holds it; a frame
// of pieces has a bounded count of them, each such a rectangle placed inside its picture.

#include "nodes/sprite_sheet.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
bool finite(float v) { return std::isfinite(v); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::SpriteSheet sheet;
    std::string error;
    if (!kit::parseSpriteSheet(reinterpret_cast<const char*>(data), size, &sheet, &error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    for (const kit::SpriteSheetFrame& f : sheet.frames) {
        const kit::Rect& r = f.rect;
        if (!finite(r.origin.x) || !finite(r.origin.y) || !finite(r.size.width) || !finite(r.size.height) ||
            !finite(f.offset.x) || !finite(f.offset.y))
            std::abort();
        if (r.origin.x < 0.f || r.origin.y < 0.f || r.size.width < 0.f || r.size.height < 0.f) std::abort();
        if (f.sourceSize.width < r.size.width || f.sourceSize.height < r.size.height) std::abort();
        if (sheet.textureSize.width > 0.f &&
            (r.getMaxX() > sheet.textureSize.width || r.getMaxY() > sheet.textureSize.height))
            std::abort();
        if (f.name.empty()) std::abort();
        if (f.pieces.size() > kit::kMaxFramePieces) std::abort();
        for (const kit::SpriteSheetPiece& p : f.pieces) {
            const kit::Rect& pr = p.rect;
            if (!finite(pr.origin.x) || !finite(pr.origin.y) || !finite(pr.size.width) || !finite(pr.size.height) ||
                !finite(p.offset.x) || !finite(p.offset.y) || pr.origin.x < 0.f || pr.origin.y < 0.f)
                std::abort();
            if (sheet.textureSize.width > 0.f &&
                (pr.getMaxX() > sheet.textureSize.width || pr.getMaxY() > sheet.textureSize.height))
                std::abort();
            const float left = (f.sourceSize.width - pr.size.width) * 0.5f + p.offset.x;
            const float bottom = (f.sourceSize.height - pr.size.height) * 0.5f + p.offset.y;
            if (left < -0.01f || bottom < -0.01f || left + pr.size.width > f.sourceSize.width + 0.01f ||
                bottom + pr.size.height > f.sourceSize.height + 0.01f)
                std::abort();
        }
    }
    return 0;
}
