#pragma once
// The sprite-sheet description: an XML property list beside its picture. Root dict: "frames"
// (frame name -> dict of "frame" "{{x,y},{w,h}}" in pixels, "offset" "{x,y}" = trimmed centre
// minus untrimmed centre with y up, "sourceSize" "{w,h}" untrimmed, optional "rotated" false)
// and "metadata" ("textureFileName", "size" "{w,h}"). This reader checks the data only; the
// SpriteFrameCache makes frames of it.

#include "base/geometry.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kit {

class Dictionary;

struct SpriteSheetFrame {
    std::string name;
    Rect rect;         ///< in the picture, pixels
    Vec2 offset;       ///< pixels, y up
    Size sourceSize;   ///< untrimmed size, pixels
};

struct SpriteSheet {
    std::vector<SpriteSheetFrame> frames;  ///< in name order
    std::string textureFileName;           ///< "" when the metadata names none
    Size textureSize;                      ///< from the metadata; zero when absent
    std::vector<std::string> skipped;      ///< one line per frame left out, and why
};

/// Reads a sheet from a plist root dictionary. False (and *error) when it is no sheet at all;
/// bad frames are left out and listed in out->skipped.
bool readSpriteSheet(const Dictionary* root, SpriteSheet* out, std::string* error);
/// Parses plist text and reads the sheet from it.
bool parseSpriteSheet(const char* data, size_t size, SpriteSheet* out, std::string* error);

}  // namespace kit
