/*
 * Keeps a picture as RGBA bytes, four per pixel, and converts it from and to encoded files through
 * stb. The init methods empty the image first and set size and pixels together on success, so a
 * failed one leaves an empty image. Saving encodes fully in memory before FileUtils writes the
 * file, so a failed encode leaves the target alone.
 */
#include "platform/image.h"

#include "base/log.h"
#include "platform/file_utils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

// The one place the stb implementations are compiled. Only the formats the game ships are
// decoded, and a header claiming a giant picture is refused before any allocation.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
// initWithRawRGBA applies the same limit. At 16384 by 16384 the pixels take 1,073,741,824 bytes,
// which still fits an int.
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace kit {

namespace {

// stb hands over the encoded file in pieces, in order; context is the vector that collects them.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

bool Image::initWithData(const uint8_t* data, size_t size) {
    width_ = height_ = 0;
    pixels_.clear();
    // stb takes the length as an int, so larger sizes are refused before the cast.
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which is why the copy below counts four
    // bytes per pixel; channels receives the file's own count and is not used.
    stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!decoded) return false;
    pixels_.assign(decoded, decoded + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(decoded);
    width_ = w;
    height_ = h;
    return true;
}

bool Image::initWithFile(const std::string& nameOrPath) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string path = fu->fullPathForFilename(nameOrPath);
    // initWithData is not reached on this path, so the old picture is cleared here.
    if (path.empty()) {
        width_ = height_ = 0;
        pixels_.clear();
        log("Image: file not found: %s", nameOrPath.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = fu->getDataFromFile(path);
    if (!initWithData(bytes.data(), bytes.size())) {
        log("Image: cannot decode %s: %s", path.c_str(), stbi_failure_reason() ? stbi_failure_reason() : "no data");
        return false;
    }
    return true;
}

// pixels must hold width * height * 4 bytes and must not point into this image, whose own pixels
// are cleared first. Null gives a fully transparent black picture.
bool Image::initWithRawRGBA(int width, int height, const uint8_t* pixels) {
    width_ = height_ = 0;
    pixels_.clear();
    if (width <= 0 || height <= 0 || width > STBI_MAX_DIMENSIONS || height > STBI_MAX_DIMENSIONS) return false;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (pixels) {
        pixels_.assign(pixels, pixels + n);
    } else {
        pixels_.assign(n, 0);
    }
    width_ = width;
    height_ = height;
    return true;
}

// Looks at each fourth byte, the alpha, and stops at the first that is not 255. An empty image
// counts as opaque.
bool Image::hasTransparency() const {
    for (size_t i = 3; i < pixels_.size(); i += 4)
        if (pixels_[i] != 255) return true;
    return false;
}

// Adding 127 rounds to the nearest value: colour 200 with alpha 127 gives 25527 / 255 = 100, where
// plain division would give 99. Nothing records that this was done, so a second call darkens
// translucent pixels again.
void Image::premultiplyAlpha() {
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        const unsigned a = pixels_[i + 3];
        for (size_t c = 0; c < 3; ++c) pixels_[i + c] = static_cast<uint8_t>((pixels_[i + c] * a + 127) / 255);
    }
}

void Image::flipVertically() {
    const size_t row = static_cast<size_t>(width_) * 4;
    // Swaps rows from both ends; with height 5, rows 0 and 4 then 1 and 3 change places, and row 2
    // stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = pixels_.data() + static_cast<size_t>(y) * row;
        uint8_t* b = pixels_.data() + static_cast<size_t>(height_ - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
}

std::vector<uint8_t> Image::encodePNG() const {
    std::vector<uint8_t> out;
    if (pixels_.empty()) return out;
    // The last argument is the bytes per row. Pieces may have arrived before a failure, so they
    // are dropped, and empty output means failure to savePNG.
    if (!stbi_write_png_to_func(appendBytes, &out, width_, height_, 4, pixels_.data(), width_ * 4)) out.clear();
    return out;
}

bool Image::savePNG(const std::string& path) const {
    const std::vector<uint8_t> png = encodePNG();
    if (png.empty()) {
        log("Image: cannot encode %s as PNG (%dx%d)", path.c_str(), width_, height_);
        return false;
    }
    return FileUtils::writeFileAtomically(path, png.data(), png.size());
}

// Quality is clamped to 1..100. JPEG has no alpha channel, so transparency is lost.
bool Image::saveJPEG(const std::string& path, int quality) const {
    std::vector<uint8_t> jpg;
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    if (pixels_.empty() || !stbi_write_jpg_to_func(appendBytes, &jpg, width_, height_, 4, pixels_.data(), quality) ||
        jpg.empty()) {
        log("Image: cannot encode %s as JPEG (%dx%d)", path.c_str(), width_, height_);
        return false;
    }
    return FileUtils::writeFileAtomically(path, jpg.data(), jpg.size());
}

// Reads the size from the header without decoding the pixels. On failure it logs nothing and
// leaves *width and *height untouched.
bool Image::readImageSize(const std::string& nameOrPath, int* width, int* height) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(nameOrPath);
    if (path.empty()) return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(path.c_str(), &w, &h, &channels)) return false;
    *width = w;
    *height = h;
    return true;
}

bool Image::readImageSize(const uint8_t* data, size_t size, int* width, int* height) {
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels)) return false;
    *width = w;
    *height = h;
    return true;
}

}  // namespace kit
