// The atlas reader on arbitrary text: it must never crash, and whatever it accepts must be
// drawable (every region inside the page, every packed picture inside its untrimmed size).

#include "skeleton/atlas.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::Atlas atlas;
    std::string error;
    if (!atlas.parse(std::string(reinterpret_cast<const char*>(data), size), &error)) {
        if (error.empty() || !atlas.getRegions().empty()) __builtin_trap();
        return 0;
    }
    if (atlas.getPageName().empty() || atlas.getPageWidth() <= 0 || atlas.getPageHeight() <= 0) __builtin_trap();
    for (const kit::AtlasRegion& r : atlas.getRegions()) {
        if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > atlas.getPageWidth() ||
            r.y + r.height > atlas.getPageHeight())
            __builtin_trap();
        if (r.offsetX < 0 || r.offsetY < 0 || r.offsetX + r.width > r.originalWidth ||
            r.offsetY + r.height > r.originalHeight)
            __builtin_trap();
        if (atlas.findRegion(r.name) != &r) __builtin_trap();  // names are unique
    }
    return 0;
}
