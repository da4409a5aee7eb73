#pragma once
// Whether a PNG file is whole, without decoding its pixels: a start-up can refuse a cut or
// damaged picture at once and leave the decoding itself for later.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

/// Whether data starts like a PNG file (its eight-byte signature).
bool isPngData(const uint8_t* data, size_t size);

/// Checks a PNG file's structure: the signature, a sound IHDR first (a size above 0, a known
/// bit depth and colour type), every chunk complete with a matching CRC, at least one IDAT, and
/// IEND last. False with what is wrong in *fault. Reads every byte once; decodes nothing.
bool checkPngWhole(const uint8_t* data, size_t size, std::string* fault);

}  // namespace kit
