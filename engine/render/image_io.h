#pragma once
// Picture files for the renderer: header sizes, RGBA decode, PNG and JPEG encode.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {
namespace image_io {

/// The whole file, empty if it cannot be read.
std::vector<uint8_t> readFile(const std::string& path);
/// Width and height (pixels) from a PNG or JPEG header without decoding; false if not a picture.
bool readSize(const uint8_t* data, size_t size, int& width, int& height);
/// Decodes to RGBA8888 rows from the top into a vector (a copy of the decoder's buffer: tests and
/// tools; textures decode into an Image, which keeps the decoder's buffer); false if not a picture.
bool decodeRGBA(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height);
/// Multiplies colour channels by alpha in place.
void premultiply(std::vector<uint8_t>& rgba);
void premultiply(uint8_t* rgba, size_t bytes);
/// Divides colour channels by alpha in place (pixels with alpha 0 stay 0).
void unpremultiply(std::vector<uint8_t>& rgba);
/// Flips rows in place (GL reads rows from the bottom).
void flipRows(std::vector<uint8_t>& rgba, int width, int height);
/// Whether the name ends in .jpg or .jpeg (any case).
bool isJpegName(const std::string& path);
/// Writes RGBA rows from the top as PNG, or as JPEG (quality 90) when the name ends in .jpg or
/// .jpeg; whole or not at all.
bool writeFile(const std::string& path, const uint8_t* rgba, int width, int height);

}  // namespace image_io
}  // namespace kit
