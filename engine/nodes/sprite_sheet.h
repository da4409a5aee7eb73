#pragma once
// The sprite-sheet description: an XML property list beside its picture. Root dict: "frames"
// (frame name -> dict of "frame" "{{x,y},{w,h}}" in pixels, "offset" "{x,y}" = trimmed centre
// minus untrimmed centre with y up, "sourceSize" "{w,h}" untrimmed, optional "rotated" false)
// and "metadata" ("textureFileName", "size" "{w,h}", optional "premultipliedAlpha": true when
// the picture stores its colours multiplied by alpha already; absent or false: straight, as
// PNG files usually are).
//
// A frame may instead consist of pieces: "pieces" is an array of dicts, each with its own
// "frame" and "offset" (meaning as above, for that piece), and the frame's "sourceSize" is
// required; such a frame has no "frame" or "offset" of its own. The picture is drawn as one
// quad per piece; what lies between the pieces is transparent. This reader checks the data
// only; the SpriteFrameCache makes frames of it.

#include "base/geometry.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kit {

class Dictionary;

struct SpriteSheetPiece {
    Rect rect;    ///< in the texture, pixels
    Vec2 offset;  ///< the piece's centre minus the picture's centre, pixels, y up
};

struct SpriteSheetFrame {
    std::string name;
    Rect rect;         ///< in the texture, pixels (a pieced frame: its first piece)
    Vec2 offset;       ///< pixels, y up (a pieced frame: its first piece's)
    Size sourceSize;   ///< untrimmed size, pixels
    std::vector<SpriteSheetPiece> pieces;  ///< empty for a frame of one rectangle
};

/// The most pieces a frame may have; more means a broken file.
constexpr size_t kMaxFramePieces = 64;

struct SpriteSheet {
    std::vector<SpriteSheetFrame> frames;  ///< in name order
    std::string textureFileName;           ///< "" when the metadata names none
    Size textureSize;                      ///< from the metadata; zero when absent
    bool premultipliedAlpha = false;       ///< the picture's colours are multiplied by alpha
    std::vector<std::string> skipped;      ///< one line per frame left out, and why
};

/// Reads a sheet from a plist root dictionary. False (and *error) when it is no sheet at all;
/// bad frames are left out and listed in out->skipped.
bool readSpriteSheet(const Dictionary* root, SpriteSheet* out, std::string* error);
/// Parses plist text and reads the sheet from it.
bool parseSpriteSheet(const char* data, size_t size, SpriteSheet* out, std::string* error);

}  // namespace kit
