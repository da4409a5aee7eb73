#pragma once
// Decoded pictures: PNG or JPEG in, always 8-bit RGBA, rows top to bottom; PNG and JPEG out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class Image {
public:
    Image() = default;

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
    const uint8_t* getData() const { return pixels_.data(); }
    uint8_t* getData() { return pixels_.data(); }
    /// Bytes of pixel data (width * height * 4).
    size_t getDataLen() const { return pixels_.size(); }
    bool isEmpty() const { return pixels_.empty(); }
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

    /// The pixel size of a picture file from its header, without decoding it.
    static bool readImageSize(const std::string& nameOrPath, int* width, int* height);
    /// The pixel size of an encoded picture in memory, from its header.
    static bool readImageSize(const uint8_t* data, size_t size, int* width, int* height);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace kit
