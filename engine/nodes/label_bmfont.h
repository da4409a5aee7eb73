#pragma once
// A line (or lines, split at '\n') of text drawn from a bitmap font (.fnt and its page picture).
// The content size is the longest line's advance by the number of lines times the line height,
// in points; it is known without GL. All glyphs go to the renderer in one call; their quads
// are made again only when the text, the node's transform or its colour changed.

#include "nodes/node.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

struct BMFont;
class Texture2D;

class LabelBMFont : public Node {
public:
    /// A label of text in fntFile (resolved through FileUtils, "hd/" first); null (logged) when
    /// the font or its picture cannot be read.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile);
    bool initWithString(const std::string& text, const std::string& fntFile);
    ~LabelBMFont() override;

    /// Replaces the text (UTF-8) and lays it out again.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Texture2D* getTexture() const { return texture_; }
    /// The number of glyph quads of the current text.
    size_t getGlyphCount() const { return glyphs_.size(); }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

    /// Forgets the fonts read so far (tests; they are read again on next use).
    static void purgeCachedFonts();

protected:
    LabelBMFont();
    void layout();

    struct Glyph {
        Rect quad;   ///< in the label, points
        Rect uv;     ///< texture coordinates: origin = left/top, size = right-left/bottom-top
    };
    std::shared_ptr<const BMFont> font_;
    Texture2D* texture_ = nullptr;
    std::string text_;
    std::vector<Glyph> glyphs_;
    // The glyphs in world space as last drawn, kept while the layout, the transform and the
    // colour bytes stay (a label's text seldom changes between frames).
    std::vector<Quad> quads_;
    bool quadsValid_ = false;
    AffineTransform quadsTransform_;
    Color4B quadsColor_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace kit
