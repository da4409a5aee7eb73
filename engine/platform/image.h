#pragma once
// Decoded pictures: PNG or JPEG in, always 8-bit RGBA, rows top to bottom; PNG and JPEG out.
// An image keeps the decoder's own buffer (no copy of the pixels is made), so it can be moved
// but not copied: a full-size copy of a picture is never made by accident.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class Image {
public:
    Image() = default;
    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    /// Decodes a file (a name resolved through FileUtils, or a path). False (with a log line)
    /// when it is missing or not a picture; the image is then empty.
    bool initWithFile(const std::string& nameOrPath);
    /// Decodes an encoded picture held in memory.
    bool initWithData(const uint8_t* data, size_t size);
    /// Takes raw RGBA8 pixels, rows top to bottom (width * height * 4 bytes).
    bool initWithRawRGBA(int width, int height, const uint8_t* pixels);

    /// Width in pixels (0 when empty).
    int getWidth() const { return width_; }
    /// Height in pixels (0 when empty).
    int getHeight() const { return height_; }
    /// RGBA8 pixels, rows top to bottom.
    const uint8_t* getData() const { return pixels_.get(); }
    uint8_t* getData() { return pixels_.get(); }
    /// Bytes of pixel data (width * height * 4).
    size_t getDataLen() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    /// Frees the pixels; the image is empty again.
    void clear();
    /// Whether some pixel is not fully opaque.
    bool hasTransparency() const;

    /// Multiplies colour by alpha (for premultiplied blending).
    void premultiplyAlpha();
    /// Mirrors the rows (GL reads pixels bottom row first).
    void flipVertically();

    /// Writes a PNG with alpha, atomically. False (with a log line) on failure.
    bool savePNG(const std::string& path) const;
    /// Writes a JPEG (alpha dropped), quality 1..100, atomically.
    bool saveJPEG(const std::string& path, int quality = 90) const;
    /// The PNG bytes of the image (empty on failure).
    std::vector<uint8_t> encodePNG() const;
    /// Writes RGBA8 pixels (rows top to bottom) as a PNG or a JPEG file without taking a copy.
    static bool savePNG(const std::string& path, const uint8_t* rgba, int width, int height);
    static bool saveJPEG(const std::string& path, const uint8_t* rgba, int width, int height, int quality);

    /// The pixel size of a picture file from its header, without decoding it.
    static bool readImageSize(const std::string& nameOrPath, int* width, int* height);
    /// The pixel size of an encoded picture in memory, from its header.
    static bool readImageSize(const uint8_t* data, size_t size, int* width, int* height);

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    int width_ = 0;
    int height_ = 0;
    size_t size_ = 0;
    std::unique_ptr<uint8_t, Free> pixels_;  // malloc'ed, as the decoder hands it over
};

}  // namespace kit
