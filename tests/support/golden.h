#pragma once
// Golden-image comparison. A golden lives in golden/<name>.png beside the test. A frame matches
// when at most maxDiffPixels pixels differ by more than tolerance in some channel.
// SKYHOP_UPDATE_GOLDENS=1 writes the frame as the new golden (look at it before committing);
// otherwise a missing or different golden fails, leaving <name>.actual.png and <name>.diff.png
// in the test's binary folder.

#include "render/image_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kit {
namespace golden {

struct Options {
    int tolerance = 3;        ///< per channel, 0..255
    size_t maxDiffPixels = 8; ///< pixels allowed beyond the tolerance (rasteriser differences)
};

inline std::string goldenPath(const std::string& name) {
    return std::string(SKYHOP_TEST_SOURCE_DIR) + "/golden/" + name + ".png";
}

/// rgba: rows from the top, straight alpha (as the PNGs hold them).
inline ::testing::AssertionResult matches(const std::string& name, const std::vector<uint8_t>& rgba,
                                          int w, int h, Options opt = {}) {
    const char* update = std::getenv("SKYHOP_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        if (!image_io::writeFile(goldenPath(name), rgba.data(), w, h))
            return ::testing::AssertionFailure() << "cannot write " << goldenPath(name);
        std::printf("golden %s written: look at it before committing\n", goldenPath(name).c_str());
        return ::testing::AssertionSuccess();
    }
    const std::string actual = std::string(SKYHOP_TEST_BINARY_DIR) + "/" + name + ".actual.png";
    const auto bytes = image_io::readFile(goldenPath(name));
    std::vector<uint8_t> want;
    int gw = 0, gh = 0;
    if (bytes.empty() || !image_io::decodeRGBA(bytes.data(), bytes.size(), want, gw, gh)) {
        image_io::writeFile(actual, rgba.data(), w, h);
        return ::testing::AssertionFailure() << "no golden " << goldenPath(name) << "; frame left in " << actual
                                             << " (SKYHOP_UPDATE_GOLDENS=1 makes it the golden)";
    }
    if (gw != w || gh != h) {
        image_io::writeFile(actual, rgba.data(), w, h);
        return ::testing::AssertionFailure() << name << ": size " << w << "x" << h << ", golden " << gw << "x" << gh;
    }
    size_t differing = 0;
    int worst = 0;
    std::vector<uint8_t> diff(rgba.size(), 0);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(rgba[i + c]) - int(want[i + c])));
        worst = std::max(worst, d);
        if (d > opt.tolerance) {
            ++differing;
            diff[i] = 255;
        }
        diff[i + 3] = 255;
    }
    if (differing > opt.maxDiffPixels) {
        image_io::writeFile(actual, rgba.data(), w, h);
        image_io::writeFile(std::string(SKYHOP_TEST_BINARY_DIR) + "/" + name + ".diff.png", diff.data(), w, h);
        return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ by more than "
                                             << opt.tolerance << " (worst " << worst << "); see " << actual;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace golden
}  // namespace kit
