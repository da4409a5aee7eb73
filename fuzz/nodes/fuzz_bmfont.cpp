// Any bytes as a .fnt font: the reader never fails unsafely, and an accepted font has a line
// height, a page file, and glyphs inside the page.

#include "nodes/bmfont.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::BMFont font;
    std::string error;
    if (!kit::parseBMFont(reinterpret_cast<const char*>(data), size, &font, &error)) {
        if (error.empty() || !font.glyphs.empty()) std::abort();
        return 0;
    }
    if (font.lineHeight <= 0 || font.pageFile.empty()) std::abort();
    for (const auto& kv : font.glyphs) {
        const kit::Rect& r = kv.second.rect;
        if (r.origin.x < 0.f || r.origin.y < 0.f || r.size.width < 0.f || r.size.height < 0.f) std::abort();
        if (font.scaleW > 0 && font.scaleH > 0 && (r.getMaxX() > font.scaleW || r.getMaxY() > font.scaleH))
            std::abort();
        if (kv.first > 0x10FFFF) std::abort();
    }
    return 0;
}
