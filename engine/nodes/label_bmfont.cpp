/*
 * Turns a string and a .fnt file into textured quads and hands them to the renderer in one batch.
 * Initialisation fetches the parsed font from a cache keyed by full path, then its page picture,
 * and only then sets the text. Each text change decodes the UTF-8 and rebuilds the glyph
 * rectangles in label space, which also fixes the content size. Drawing carries those rectangles
 * into world space and keeps the result until the layout, the transform or the final colour bytes
 * differ.
 */
#include "nodes/label_bmfont.h"

#include "base/log.h"
#include "core/director.h"
#include "nodes/bmfont.h"
#include "platform/file_utils.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"

#include <map>
#include <set>

namespace kit {

namespace {
// Allocated once and not deleted, so the map stays usable even while other static objects are
// being destroyed at exit.
std::map<std::string, std::shared_ptr<const BMFont>>& fontCache() {
    static auto* cache = new std::map<std::string, std::shared_ptr<const BMFont>>();
    return *cache;
}

// Fills fullPath on a cache hit too, because the caller derives the page picture's folder from it.
// Only successful parses enter the cache; a missing or malformed font is tried and logged again on
// the next call.
std::shared_ptr<const BMFont> loadFont(const std::string& fntFile, std::string* fullPath) {
    FileUtils* files = FileUtils::getInstance();
    *fullPath = files->fullPathForFilename(fntFile);
    if (fullPath->empty()) {
        log("LabelBMFont: font %s not found", fntFile.c_str());
        return nullptr;
    }
    auto it = fontCache().find(*fullPath);
    if (it != fontCache().end()) return it->second;
    const std::string text = files->getStringFromFile(*fullPath);
    auto font = std::make_shared<BMFont>();
    std::string error;
    if (!parseBMFont(text.data(), text.size(), font.get(), &error)) {
        log("LabelBMFont: font %s unreadable: %s", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    fontCache()[*fullPath] = font;
    return font;
}

// Decodes UTF-8; malformed bytes are skipped.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or an invalid
        // lead.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte. For C3 A9, len is 2 and the mask 0x1F leaves 3;
        // the loop then makes (3 << 6) | 0x29 = 233.
        uint32_t cp = len == 1 ? c : (c & (0xFF >> (len + 1)));
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok) out.push_back(cp);
        // After a bad sequence only the lead byte is skipped, so a valid character starting right
        // behind it is still decoded.
        i += ok ? len : 1;
    }
    return out;
}
}  // namespace

LabelBMFont::LabelBMFont() { anchorPoint_ = Vec2(0.5f, 0.5f); }

LabelBMFont::~LabelBMFont() { safeRelease(texture_); }

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile) {
    auto* l = new LabelBMFont();
    return autoreleasedOrNull(l, l->initWithString(text, fntFile));
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile) {
    if (!Node::init()) return false;
    std::string fullPath;
    font_ = loadFont(fntFile, &fullPath);
    if (!font_) return false;
    // The page picture lies beside the .fnt file.
    const size_t slash = fullPath.find_last_of('/');
    // The page name is relative to the .fnt file: "fonts/a.fnt" with page "a.png" gives
    // "fonts/a.png".
    const std::string page = slash == std::string::npos ? font_->pageFile : fullPath.substr(0, slash + 1) + font_->pageFile;
    Texture2D* texture = TextureCache::getInstance()->addImage(page);
    if (!texture) {
        log("LabelBMFont: page %s of font %s not found", font_->pageFile.c_str(), fntFile.c_str());
        return false;
    }
    safeAssign(texture_, texture);
    blend_ = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Must come after font_ and texture_ are set; without both, layout() leaves the label empty
    // with zero size.
    setString(text);
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    text_ = text;
    layout();
}

void LabelBMFont::layout() {
    glyphs_.clear();
    // The cached world quads belong to the old glyph list, so draw() has to rebuild them even if
    // transform and colour are unchanged.
    quadsValid_ = false;
    if (!font_ || !texture_) {
        setContentSize(Size());
        return;
    }
    const std::vector<uint32_t> chars = decodeUtf8(text_);
    // Starts at 1, so an empty text still has the height of one line.
    int lines = 1;
    for (uint32_t c : chars)
        if (c == '\n') ++lines;
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float tw = static_cast<float>(texture_->getPixelsWide());
    const float th = static_cast<float>(texture_->getPixelsHigh());
    const int totalHeight = lines * font_->lineHeight;

    // Pixels of the font, y up from the label's bottom; converted to points at the end.
    int penX = 0, lineTop = totalHeight, longest = 0;
    uint32_t prev = 0;
    // Shared by all labels and fonts, so a missing character is logged once per run, not at each
    // layout.
    static std::set<uint32_t> reported;
    for (uint32_t c : chars) {
        if (c == '\n') {
            penX = 0;
            lineTop -= font_->lineHeight;
            prev = 0;
            continue;
        }
        auto it = font_->glyphs.find(c);
        if (it == font_->glyphs.end()) {
            if (reported.insert(c).second) log("LabelBMFont: no glyph for character %u", c);
            // prev stays as it was, so the next glyph is kerned against the last one that was
            // found.
            continue;
        }
        const BMFontGlyph& g = it->second;
        const int kern = prev ? font_->kerning(prev, c) : 0;
        // Glyphs without a picture area, such as a typical space, get no quad but still move the
        // pen below.
        if (g.rect.size.width > 0.f && g.rect.size.height > 0.f) {
            const float left = static_cast<float>(penX + kern + g.xOffset);
            const float top = static_cast<float>(lineTop - g.yOffset);
            Glyph out;
            out.quad = Rect(left / scale, (top - g.rect.size.height) / scale, g.rect.size.width / scale,
                            g.rect.size.height / scale);
            out.uv = Rect(g.rect.getMinX() / tw, g.rect.getMinY() / th, g.rect.size.width / tw, g.rect.size.height / th);
            glyphs_.push_back(out);
        }
        penX += g.xAdvance + kern;
        if (penX > longest) longest = penX;
        prev = c;
    }
    setContentSize(Size(longest / scale, totalHeight / scale));
}

void LabelBMFont::draw(Renderer* renderer, const AffineTransform& m) {
    if (!renderer || glyphs_.empty()) return;
    Color4B c(displayedColor_, displayedOpacity_);
    // Premultiplied textures need the tint scaled by its alpha as well: red 200 at alpha 128
    // becomes 200 * 128 / 255 = 100.
    if (texture_->hasPremultipliedAlpha()) {
        c.r = static_cast<uint8_t>(c.r * c.a / 255);
        c.g = static_cast<uint8_t>(c.g * c.a / 255);
        c.b = static_cast<uint8_t>(c.b * c.a / 255);
    }
    if (!quadsValid_ || !quadsTransform_.sameBits(m) || quadsColor_ != c) {
        quadsValid_ = true;
        quadsTransform_ = m;
        quadsColor_ = c;
        quads_.resize(glyphs_.size());
        for (size_t i = 0; i < glyphs_.size(); ++i) {
            const Rect& r = glyphs_[i].quad;
            const Rect& uv = glyphs_[i].uv;
            // Texture rows run downwards while label space runs upwards, so the bottom corners
            // take the larger v.
            const float l = uv.getMinX(), rt = uv.getMaxX(), t = uv.getMinY(), b = uv.getMaxY();
            Quad& q = quads_[i];
            q.bl = {m.apply(Vec2(r.getMinX(), r.getMinY())), c, l, b};
            q.br = {m.apply(Vec2(r.getMaxX(), r.getMinY())), c, rt, b};
            q.tl = {m.apply(Vec2(r.getMinX(), r.getMaxY())), c, l, t};
            q.tr = {m.apply(Vec2(r.getMaxX(), r.getMaxY())), c, rt, t};
        }
    }
    renderer->drawQuads(texture_, blend_, quads_.data(), quads_.size(), shaderKind_, alphaThreshold_);
}

// Existing labels share ownership of their font and keep drawing with it; only later loads read
// the file again.
void LabelBMFont::purgeCachedFonts() { fontCache().clear(); }

}  // namespace kit
