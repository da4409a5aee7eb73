#pragma once
// Small pictures made by the tests themselves.

#include "render/image_io.h"
#include "temp_dir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {
namespace testimg {

/// w x h pixels of one colour.
inline std::vector<uint8_t> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return px;
}

/// Four quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
inline std::vector<uint8_t> quadrants(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            const bool right = x >= w / 2, bottom = y >= h / 2;
            p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
            p[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
            p[2] = bottom ? 255 : 0;
            p[3] = 255;
        }
    return px;
}

/// Writes pixels as a PNG into dir (a folder ending with '/'); returns the path.
inline std::string writePng(const std::string& dir, const std::string& name, const std::vector<uint8_t>& px,
                            int w, int h) {
    const std::string path = dir + name;
    return image_io::writeFile(path, px.data(), w, h) ? path : "";
}

}  // namespace testimg
}  // namespace kit
