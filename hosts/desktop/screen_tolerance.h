#pragma once
// How far a screen drawn now may be from its committed picture in docs/screens and still count as
// the same: software rasterisers differ in a few edge pixels by a little. The Screens test holds
// the pictures to it, and skyhop_screens --keep-close leaves a picture alone within it.

#include "render/image_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace skyhop {

constexpr int kScreenChannelTolerance = 24;       ///< per channel, 0..255
constexpr double kScreenMaxDifferentShare = 0.004;  ///< of the picture's pixels

/// The pixels of two RGBA pictures of one size where some channel differs by more than the
/// tolerance.
inline size_t screenPixelsDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
            if (std::abs(int(a[i + c]) - int(b[i + c])) > kScreenChannelTolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

/// Whether that many differing pixels of a width x height picture are within the tolerance.
inline bool screenWithinTolerance(size_t differing, int width, int height) {
    return double(differing) <= kScreenMaxDifferentShare * width * height;
}

/// Whether the picture files a and b have one size and are the same within the tolerance (false
/// when either cannot be read).
inline bool screenFilesMatch(const std::string& a, const std::string& b) {
    std::vector<uint8_t> pa, pb;
    int wa = 0, ha = 0, wb = 0, hb = 0;
    const std::vector<uint8_t> fa = kit::image_io::readFile(a), fb = kit::image_io::readFile(b);
    if (fa.empty() || fb.empty() || !kit::image_io::decodeRGBA(fa.data(), fa.size(), pa, wa, ha) ||
        !kit::image_io::decodeRGBA(fb.data(), fb.size(), pb, wb, hb))
        return false;
    return wa == wb && ha == hb && screenWithinTolerance(screenPixelsDiffering(pa, pb), wa, ha);
}

}  // namespace skyhop
