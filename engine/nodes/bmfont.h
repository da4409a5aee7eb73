#pragma once
// The text bitmap-font description (.fnt): lines of "tag key=value ..." with the tags info,
// common, page, chars, char, kernings and kerning. Values are in font pixels. One page is
// supported (the label draws from one picture).

#include "base/geometry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace kit {

struct BMFontGlyph {
    Rect rect;          ///< in the page picture, pixels, y down
    int xOffset = 0;    ///< from the pen to the glyph's left edge
    int yOffset = 0;    ///< from the line top down to the glyph's top edge
    int xAdvance = 0;   ///< pen movement after the glyph
};

struct BMFont {
    std::string face;
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;           ///< page size, pixels
    std::string pageFile;                 ///< page 0, relative to the .fnt file
    std::map<uint32_t, BMFontGlyph> glyphs;
    std::map<uint64_t, int> kernings;     ///< (first << 32 | second) -> amount

    /// The kerning between two characters (0 when none).
    int kerning(uint32_t first, uint32_t second) const;
};

/// Parses .fnt text. False (and *error) when a required line (common, page 0) is missing or a
/// value is malformed or out of range; glyphs of other pages are left out.
bool parseBMFont(const char* data, size_t size, BMFont* out, std::string* error);

}  // namespace kit
