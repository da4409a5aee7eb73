/*
 * Turns encoded or raw pixels into one malloc'ed RGBA buffer, changes that buffer in place, and
 * encodes it back to PNG or JPEG. The loading paths empty the image before they fill it, and set
 * the buffer, its byte size and its two sides together, so a failed load leaves an empty image.
 * Encoding goes through a byte vector in memory first, and the finished bytes are then handed to
 * FileUtils, which replaces the target file as a whole. Reading only the size touches no image
 * object.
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
// The limit is per side, and initWithRawRGBA applies it too. The largest picture is then 16384 *
// 16384 * 4 = 1073741824 bytes.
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

// Output callback for the stb writers, which may deliver a picture in several pieces, so each call
// adds to the end. The context is the vector given to the writer.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

// The size and sides must be zeroed with the buffer: the pixel loops are bounded by them, not by a
// null check.
void Image::clear() {
    pixels_.reset();
    size_ = 0;
    width_ = height_ = 0;
}

bool Image::initWithData(const uint8_t* data, size_t size) {
    clear();
    // stb takes the length as an int, so a larger size is refused before the cast could change it.
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count
    // and is not needed.
    stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!decoded) return false;
    // The decoder's buffer becomes the image's (stb allocates with malloc, as Free expects).
    pixels_.reset(decoded);
    // The sides are widened before multiplying, so the product is computed in size_t, not int.
    size_ = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    width_ = w;
    height_ = h;
    return true;
}

bool Image::initWithFile(const std::string& nameOrPath) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string path = fu->fullPathForFilename(nameOrPath);
    if (path.empty()) {
        clear();
        log("Image: file not found: %s", nameOrPath.c_str());
        return false;
    }
    // A refused file comes back as an empty vector, which initWithData rejects by its zero size.
    const std::vector<uint8_t> bytes = fu->getDataFromFile(path);
    if (!initWithData(bytes.data(), bytes.size())) {
        log("Image: cannot decode %s: %s", path.c_str(), stbi_failure_reason() ? stbi_failure_reason() : "no data");
        return false;
    }
    return true;
}

bool Image::initWithRawRGBA(int width, int height, const uint8_t* pixels) {
    clear();
    if (width <= 0 || height <= 0 || width > STBI_MAX_DIMENSIONS || height > STBI_MAX_DIMENSIONS) return false;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Null pixels are allowed and give a zeroed picture, which is transparent black.
    auto* buffer = static_cast<uint8_t*>(pixels ? std::malloc(n) : std::calloc(n, 1));
    if (!buffer) return false;
    if (pixels) std::memcpy(buffer, pixels, n);
    pixels_.reset(buffer);
    size_ = n;
    width_ = width;
    height_ = height;
    return true;
}

bool Image::hasTransparency() const {
    const uint8_t* p = pixels_.get();
    // Starts at byte 3, the alpha of the first pixel, and steps one pixel at a time. An empty
    // image has none, so the answer is false.
    for (size_t i = 3; i < size_; i += 4)
        if (p[i] != 255) return true;
    return false;
}

void Image::premultiplyAlpha() {
    uint8_t* p = pixels_.get();
    for (size_t i = 0; i + 3 < size_; i += 4) {
        const unsigned a = p[i + 3];
        if (a == 255) continue;
        // Adding 127 rounds to the nearest value: colour 3 at alpha 128 gives (384 + 127) / 255 =
        // 2, where plain division gives 1. A second call would multiply again, so call it once per
        // picture.
        for (size_t c = 0; c < 3; ++c) p[i + c] = static_cast<uint8_t>((p[i + c] * a + 127) / 255);
    }
}

void Image::flipVertically() {
    const size_t row = static_cast<size_t>(width_) * 4;
    // Stops at half the height so that no pair is swapped back. With 5 rows, 0 and 4 then 1 and 3
    // change places, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = pixels_.get() + static_cast<size_t>(y) * row;
        uint8_t* b = pixels_.get() + static_cast<size_t>(height_ - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
}

namespace {

std::vector<uint8_t> encodePNGBytes(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> out;
    if (!rgba || width <= 0 || height <= 0) return out;
    // The stride of width * 4 means rows are packed without gaps. Partial output is dropped on
    // failure, so an empty result means failure to the callers.
    if (!stbi_write_png_to_func(appendBytes, &out, width, height, 4, rgba, width * 4)) out.clear();
    return out;
}

}  // namespace

std::vector<uint8_t> Image::encodePNG() const { return encodePNGBytes(pixels_.get(), width_, height_); }

bool Image::savePNG(const std::string& path) const { return savePNG(path, pixels_.get(), width_, height_); }

bool Image::saveJPEG(const std::string& path, int quality) const {
    return saveJPEG(path, pixels_.get(), width_, height_, quality);
}

bool Image::savePNG(const std::string& path, const uint8_t* rgba, int width, int height) {
    const std::vector<uint8_t> png = encodePNGBytes(rgba, width, height);
    if (png.empty()) {
        log("Image: cannot encode %s as PNG (%dx%d)", path.c_str(), width, height);
        return false;
    }
    return FileUtils::writeFileAtomically(path, png.data(), png.size());
}

bool Image::saveJPEG(const std::string& path, const uint8_t* rgba, int width, int height, int quality) {
    std::vector<uint8_t> jpg;
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    if (!rgba || width <= 0 || height <= 0 ||
        !stbi_write_jpg_to_func(appendBytes, &jpg, width, height, 4, rgba, quality) || jpg.empty()) {
        log("Image: cannot encode %s as JPEG (%dx%d)", path.c_str(), width, height);
        return false;
    }
    return FileUtils::writeFileAtomically(path, jpg.data(), jpg.size());
}

// The outputs are written only on success; on false the caller's values stay as they were.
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
