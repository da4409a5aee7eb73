/*
 * Converts between encoded picture files and RGBA8888 buffers, with Image doing the coding and
 * FileUtils the reading. No state is kept; the pixel helpers work in place on tightly packed rows
 * of four bytes per pixel. A screenshot read from GL passes through flipRows, then unpremultiply
 * when it is saved as PNG, and ends in writeFile.
 */
#include "render/image_io.h"

#include "base/log.h"
#include "platform/file_utils.h"
#include "platform/image.h"

#include <algorithm>
#include <cctype>

namespace kit {
namespace image_io {

std::vector<uint8_t> readFile(const std::string& path) {
    return FileUtils::getInstance()->getDataFromFile(path);
}

bool readSize(const uint8_t* data, size_t size, int& width, int& height) {
    if (!data || size == 0) return false;
    return Image::readImageSize(data, size, &width, &height) && width > 0 && height > 0;
}

bool decodeRGBA(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!data || size == 0) return false;
    Image img;
    if (!img.initWithData(data, size)) return false;
    width = img.getWidth();
    height = img.getHeight();
    rgba.assign(img.getData(), img.getData() + img.getDataLen());
    return true;
}

// Adding 127 before the division rounds to the nearest value: 50 at alpha 128 gives (6400 + 127) /
// 255 = 25.
void premultiply(uint8_t* rgba, size_t bytes) {
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) rgba[i + c] = uint8_t((rgba[i + c] * a + 127) / 255);
    }
}

void premultiply(std::vector<uint8_t>& rgba) { premultiply(rgba.data(), rgba.size()); }

void unpremultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        // Alpha 0 is caught before the division. The clamp matters for a colour larger than its
        // alpha: 200 at alpha 100 gives 510 and is stored as 255.
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = a == 0 ? 0 : uint8_t(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
}

void flipRows(std::vector<uint8_t>& rgba, int width, int height) {
    const size_t row = size_t(width) * 4;
    // Swaps rows from the outside in, so the middle row of an odd height stays put.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + y * row, rgba.begin() + (y + 1) * row,
                         rgba.begin() + (height - 1 - y) * row);
}

namespace {

// Lowers only its own copy of the name, so tail must be given in lower case.
bool endsWith(std::string s, const char* tail) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

bool isJpegName(const std::string& path) { return endsWith(path, ".jpg") || endsWith(path, ".jpeg"); }

bool writeFile(const std::string& path, const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0 || path.empty()) return false;
    return isJpegName(path) ? Image::saveJPEG(path, rgba, width, height, 90) : Image::savePNG(path, rgba, width, height);
}

}  // namespace image_io
}  // namespace kit
