/*
 * Lays out a modal dialog from coloured rectangles and texts rasterised here with stb_truetype,
 * then turns a lifted touch into a yes or no answer. A string goes from UTF-8 bytes to code
 * points, is wrapped by its measured advances, drawn into a one-byte coverage map and turned into
 * a coloured texture and sprite. build places the panel, texts and buttons and keeps the button
 * rectangles in overlay coordinates; onTouchEnded tests against those rectangles, so drawing and
 * hit areas must change together. The overlay does not take itself down after an answer: whoever
 * added it removes it.
 */
#include "dialog_overlay.h"

#include "base/log.h"
#include "core/application.h"
#include "core/director.h"
#include "input/touch.h"
#include "nodes/layer_color.h"
#include "nodes/sprite.h"
#include "render/texture2d.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace skyhop {

namespace {

constexpr float kPanelWidth = 264.f;   // points
constexpr float kPadding = 16.f;
constexpr float kTitleSize = 16.f;     // points of line height
constexpr float kMessageSize = 14.f;
constexpr float kButtonSize = 14.f;
constexpr float kButtonHeight = 38.f;
constexpr float kGap = 12.f;
constexpr float kPixelsPerPoint = 2.f;  // drawn at the pictures' scale

// A font of the language, read once per process.
struct Font {
    std::vector<unsigned char> data;
    // Points into data instead of copying it, so data must stay unchanged for as long as info is
    // used.
    stbtt_fontinfo info;
    bool ok = false;
};

// The language is asked on the first call alone; later calls return the same Font, loaded or not.
const Font& fontOfLanguage() {
    static std::unique_ptr<Font> font;
    if (font) return *font;
    // Stored before the search, so a search that finds nothing is remembered too: later calls get
    // ok false without opening the files or logging again.
    font = std::make_unique<Font>();
    const kit::LanguageType lang = kit::Application::getCurrentLanguage();
    std::vector<const char*> paths;
    if (lang == kit::LanguageType::JAPANESE) paths.push_back("/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf");
    if (lang == kit::LanguageType::KOREAN) paths.push_back("/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
    // Comes last: the fallback when the Japanese or Korean font cannot be used, and the one
    // candidate for other languages.
    paths.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const char* path : paths) {
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        font->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (stbtt_InitFont(&font->info, font->data.data(), stbtt_GetFontOffsetForIndex(font->data.data(), 0))) {
            font->ok = true;
            return *font;
        }
    }
    kit::log("skyhop: no font for dialogs (fonts-dejavu-core, fonts-vlgothic, fonts-nanum); their texts are not drawn");
    return *font;
}

std::vector<uint32_t> codepoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A byte that cannot start a sequence, or a sequence cut off by the end of the text, gives
        // U+FFFD and decoding resumes at the next byte. A text ending in E3 81 gives two of them.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits, and each further byte adds six. For E3 81
        // 82, extra is 2: 0x3, then 0xC1, then 0x3042.
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Lines of text no wider than maxWidth pixels: breaks at spaces where it can, anywhere in words
// of scripts that have no spaces.
std::vector<std::vector<uint32_t>> wrap(const Font& font, float scale, const std::vector<uint32_t>& text, float maxWidth) {
    std::vector<std::vector<uint32_t>> lines(1);
    float width = 0.f;
    // Index of the last space in the current line, npos when there is none to break at. It is
    // reset with each new line because it indexes that line alone.
    size_t lastSpace = std::string::npos;
    for (uint32_t cp : text) {
        if (cp == '\n') {
            lines.emplace_back();
            width = 0.f;
            lastSpace = std::string::npos;
            continue;
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font.info, static_cast<int>(cp), &advance, &bearing);
        const float w = advance * scale;
        std::vector<uint32_t>& line = lines.back();
        // An empty line accepts a glyph even when it is wider than maxWidth; a break there would
        // only leave a blank line above it.
        if (width + w > maxWidth && !line.empty()) {
            std::vector<uint32_t> carry;
            // With room for five equal glyphs, "ab cdef" overflows at e: lastSpace is 2, carry
            // takes "cd", the old line shrinks to "ab" and the new one goes on to "cdef". Without
            // a space carry stays empty and the break falls right before the new glyph.
            if (lastSpace != std::string::npos) {
                carry.assign(line.begin() + static_cast<long>(lastSpace) + 1, line.end());
                line.resize(lastSpace);
            }
            lines.push_back(carry);
            width = 0.f;
            for (uint32_t c : carry) {
                stbtt_GetCodepointHMetrics(&font.info, static_cast<int>(c), &advance, &bearing);
                width += advance * scale;
            }
            lastSpace = std::string::npos;
            if (cp == ' ') continue;
        }
        // Goes through lines.back(), not line: the push_back above may have moved the storage, and
        // the glyph belongs to the new line.
        if (cp == ' ') lastSpace = lines.back().size();
        lines.back().push_back(cp);
        // Measured again because the carry loop reuses advance for other glyphs.
        stbtt_GetCodepointHMetrics(&font.info, static_cast<int>(cp), &advance, &bearing);
        width += advance * scale;
    }
    return lines;
}

// A sprite of text in colour, centred lines no wider than maxWidth points; an empty sprite when no
// font is there.
kit::Sprite* textSprite(const std::string& text, float size, float maxWidth, kit::Color3B colour) {
    const Font& font = fontOfLanguage();
    if (!font.ok || text.empty()) return kit::Sprite::create();
    const float pixels = size * kPixelsPerPoint;
    const float scale = stbtt_ScaleForPixelHeight(&font.info, pixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
    const int lineHeight = static_cast<int>(std::ceil((ascent - descent + gap) * scale));
    const auto lines = wrap(font, scale, codepoints(text), maxWidth * kPixelsPerPoint);
    std::vector<float> widths;
    // Starts at 1 so that a text without any width still gets a bitmap.
    float widest = 1.f;
    for (const auto& line : lines) {
        float w = 0.f;
        for (uint32_t cp : line) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font.info, static_cast<int>(cp), &advance, &bearing);
            w += advance * scale;
        }
        widths.push_back(w);
        widest = std::max(widest, w);
    }
    // One pixel of margin on each side; x and baseline start at 1 to match.
    const int w = static_cast<int>(std::ceil(widest)) + 2;
    const int h = lineHeight * static_cast<int>(lines.size()) + 2;
    std::vector<unsigned char> coverage(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (size_t l = 0; l < lines.size(); ++l) {
        // Centres the line: with widths of 100 and 60 pixels, the shorter line starts at 1 + 40 /
        // 2 = 21.
        float x = 1.f + (widest - widths[l]) / 2.f;
        // Rows count downwards, so the baseline lies one ascent below the top of its line; a
        // negative y0 then lifts a glyph's box above it.
        const int baseline = 1 + static_cast<int>(l) * lineHeight + static_cast<int>(ascent * scale);
        for (size_t i = 0; i < lines[l].size(); ++i) {
            const int cp = static_cast<int>(lines[l][i]);
            int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointHMetrics(&font.info, cp, &advance, &bearing);
            stbtt_GetCodepointBitmapBox(&font.info, cp, scale, scale, &x0, &y0, &x1, &y1);
            const int gx = static_cast<int>(x) + x0, gy = baseline + y0;
            const int gw = x1 - x0, gh = y1 - y0;
            // stb_truetype does not know where coverage ends, so a box reaching outside the bitmap
            // must not be drawn. A space has an empty box and just moves x on.
            if (gw > 0 && gh > 0 && gx >= 0 && gy >= 0 && gx + gw <= w && gy + gh <= h) {
                stbtt_MakeCodepointBitmap(&font.info, &coverage[static_cast<size_t>(gy) * static_cast<size_t>(w) + static_cast<size_t>(gx)],
                                          gw, gh, w, scale, scale, cp);
            }
            x += advance * scale;
            if (i + 1 < lines[l].size()) {
                x += stbtt_GetCodepointKernAdvance(&font.info, cp, static_cast<int>(lines[l][i + 1])) * scale;
            }
        }
    }
    std::vector<uint8_t> rgba(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        const unsigned a = coverage[i];
        // Premultiplied, as the renderer blends the game's pictures.
        rgba[i * 4 + 0] = static_cast<uint8_t>(colour.r * a / 255);
        // Half-covered ink, for example, stores a green of 48 * 128 / 255 = 24 with an alpha of
        // 128.
        rgba[i * 4 + 1] = static_cast<uint8_t>(colour.g * a / 255);
        rgba[i * 4 + 2] = static_cast<uint8_t>(colour.b * a / 255);
        rgba[i * 4 + 3] = static_cast<uint8_t>(a);
    }
    kit::Texture2D* texture = kit::Texture2D::createWithPixels(rgba.data(), w, h, true);
    // Callers use the result without a null check, so a failure gives an empty sprite instead.
    if (!texture) return kit::Sprite::create();
    kit::Sprite* sprite = kit::Sprite::createWithTexture(texture);
    return sprite ? sprite : kit::Sprite::create();
}

}  // namespace

DialogOverlay* DialogOverlay::create(const DialogRequest& dialog, const kit::Size& screen, Answer answer) {
    auto* overlay = new DialogOverlay();
    overlay->answer_ = std::move(answer);
    if (overlay->build(dialog, screen)) {
        overlay->autorelease();
        return overlay;
    }
    overlay->release();
    return nullptr;
}

bool DialogOverlay::build(const DialogRequest& dialog, const kit::Size& screen) {
    if (!kit::Layer::init()) return false;
    dialogId_ = dialog.id;
    // Chooses between the one- and two-button layouts, and later whether yesRect_ is tested at
    // all.
    hasYes_ = !dialog.yes.empty();
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    addChild(kit::LayerColor::create(kit::Color4B(0, 0, 0, 140), screen.width, screen.height), 0);
    const kit::Color3B ink(40, 48, 72);
    kit::Sprite* title = textSprite(dialog.title, kTitleSize, kPanelWidth - 2 * kPadding, ink);
    kit::Sprite* message = textSprite(dialog.message, kMessageSize, kPanelWidth - 2 * kPadding, ink);
    // An empty title takes up neither height nor gap, and its sprite is not added below.
    const float titleH = dialog.title.empty() ? 0.f : title->getContentSize().height + kGap;
    const float messageH = message->getContentSize().height;
    // Without a title and with a message 40 points high: 16 + 0 + 40 + 12 + 38 + 16 = 122.
    const float panelH = kPadding + titleH + messageH + kGap + kButtonHeight + kPadding;
    const kit::Vec2 origin((screen.width - kPanelWidth) / 2.f, (screen.height - panelH) / 2.f);
    kit::LayerColor* panel = kit::LayerColor::create(kit::Color4B(250, 250, 252, 255), kPanelWidth, panelH);
    panel->setPosition(origin);
    addChild(panel, 1);

    // y grows upwards, so the texts are laid out downwards from here, each hung by its top edge
    // through the anchor (0.5, 1).
    float top = panelH - kPadding;
    if (!dialog.title.empty()) {
        title->setAnchorPoint(kit::Vec2(0.5f, 1.f));
        title->setPosition(kit::Vec2(kPanelWidth / 2.f, top));
        panel->addChild(title, 1);
        top -= titleH;
    }
    message->setAnchorPoint(kit::Vec2(0.5f, 1.f));
    message->setPosition(kit::Vec2(kPanelWidth / 2.f, top));
    panel->addChild(message, 1);

    // Buttons: no on the left, yes on the right; a one-button dialog has its one button centred.
    const float buttonW = hasYes_ ? (kPanelWidth - 2 * kPadding - kGap) / 2.f : kPanelWidth - 2 * kPadding;
    auto button = [&](const std::string& text, float x, kit::Color4B fill) {
        kit::LayerColor* b = kit::LayerColor::create(fill, buttonW, kButtonHeight);
        b->setPosition(kit::Vec2(x, kPadding));
        panel->addChild(b, 1);
        kit::Sprite* label = textSprite(text, kButtonSize, buttonW - 8.f, kit::Color3B(255, 255, 255));
        label->setPosition(kit::Vec2(buttonW / 2.f, kButtonHeight / 2.f));
        b->addChild(label, 1);
        // The button is placed relative to the panel, so origin is added to get overlay
        // coordinates for the touch test.
        return kit::Rect(origin.x + x, origin.y + kPadding, buttonW, kButtonHeight);
    };
    // Present in both layouts: in a one-button dialog this is the button shown, and pressing it
    // answers false.
    noRect_ = button(dialog.no.empty() ? "OK" : dialog.no, kPadding, kit::Color4B(120, 128, 150, 255));
    if (hasYes_) yesRect_ = button(dialog.yes, kPadding + buttonW + kGap, kit::Color4B(40, 120, 220, 255));
    return true;
}

bool DialogOverlay::onTouchBegan(kit::Touch*) {
    return true;  // modal: nothing below reacts
}

void DialogOverlay::onTouchEnded(kit::Touch* touch) {
    // Only the point where the finger lifts counts, wherever it went down; off both buttons the
    // dialog keeps waiting.
    const kit::Vec2 at = convertToNodeSpace(touch->getLocation());
    // yesRect_ is not laid out in a one-button dialog, hence the check of hasYes_ first.
    if (hasYes_ && yesRect_.containsPoint(at)) {
        if (answer_) answer_(dialogId_, true);
    } else if (noRect_.containsPoint(at)) {
        if (answer_) answer_(dialogId_, false);
    }
}

}  // namespace skyhop
