#include "host_overlay.h"
#include "host_texts.h"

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
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skyhop {

namespace {

constexpr float kPanelWidth = 264.f;   // points
constexpr float kToastSize = 13.f;
constexpr float kBannerTextSize = 13.f;
constexpr float kAdTitleSize = 22.f;
constexpr float kCountdownSize = 30.f;
constexpr float kCloseWidth = 84.f;
constexpr float kCloseHeight = 32.f;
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
    stbtt_fontinfo info;
    bool ok = false;
    bool embolden = false;  // a regular face thickened to stand with the bold ones
};

const Font& fontOfLanguage() {
    // One per language (a test draws the texts of every language in one process).
    static std::map<kit::LanguageType, std::unique_ptr<Font>> fonts;
    const kit::LanguageType lang = kit::Application::getCurrentLanguage();
    std::unique_ptr<Font>& font = fonts[lang];
    if (font) return *font;
    font = std::make_unique<Font>();
    struct Face {
        const char* path;
        bool embolden;
    };
    std::vector<Face> faces;
    // The families the game's own pictures are drawn in (tools/assets), so the host's texts look
    // like the game's. Japanese takes the family's proportional face: the fixed-width one spaces
    // kana and Latin letters alike, which reads as a terminal, not as a phone's dialog.
    if (lang == kit::LanguageType::JAPANESE) {
        faces.push_back({"/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf", true});
        faces.push_back({"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", true});
    }
    // The round face's bold is still lighter than DejaVu Sans Bold at a dialog's sizes: it is
    // thickened too, as the game's pictures thicken it.
    if (lang == kit::LanguageType::KOREAN) faces.push_back({"/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf", true});
    faces.push_back({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", false});
    for (const Face& face : faces) {
        // Read whole in one go (a stream iterator took a millisecond and more over the 700 KB).
        std::ifstream in(face.path, std::ios::binary | std::ios::ate);
        if (!in) continue;
        const std::streamoff size = in.tellg();
        if (size <= 0) continue;
        font->data.resize(static_cast<size_t>(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(font->data.data()), size)) continue;
        if (stbtt_InitFont(&font->info, font->data.data(), stbtt_GetFontOffsetForIndex(font->data.data(), 0))) {
            font->ok = true;
            font->embolden = face.embolden;
            return *font;
        }
    }
    kit::log("skyhop: no font for the host's texts (fonts-dejavu-core, fonts-vlgothic, fonts-nanum); they are not drawn");
    return *font;
}

std::vector<uint32_t> codepoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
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
        if (width + w > maxWidth && !line.empty()) {
            if (cp == ' ') {
                // The line breaks at this very space: the words before it all fit.
                lines.emplace_back();
                width = 0.f;
                lastSpace = std::string::npos;
                continue;
            }
            std::vector<uint32_t> carry;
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
        }
        if (cp == ' ') lastSpace = lines.back().size();
        lines.back().push_back(cp);
        stbtt_GetCodepointHMetrics(&font.info, static_cast<int>(cp), &advance, &bearing);
        width += advance * scale;
    }
    return lines;
}

std::string utf8(const std::vector<uint32_t>& line) {
    std::string out;
    for (uint32_t cp : line) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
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
    const int w = static_cast<int>(std::ceil(widest)) + (font.embolden ? 4 : 2);
    const int h = lineHeight * static_cast<int>(lines.size()) + 2;
    std::vector<unsigned char> coverage(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (size_t l = 0; l < lines.size(); ++l) {
        float x = 1.f + (widest - widths[l]) / 2.f;
        const int baseline = 1 + static_cast<int>(l) * lineHeight + static_cast<int>(ascent * scale);
        for (size_t i = 0; i < lines[l].size(); ++i) {
            const int cp = static_cast<int>(lines[l][i]);
            int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointHMetrics(&font.info, cp, &advance, &bearing);
            stbtt_GetCodepointBitmapBox(&font.info, cp, scale, scale, &x0, &y0, &x1, &y1);
            const int gx = static_cast<int>(x) + x0, gy = baseline + y0;
            const int gw = x1 - x0, gh = y1 - y0;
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
    if (font.embolden) {
        // Two pixels (one point) thicker to the right: the strokes of a regular face then weigh as
        // the bold ones do.
        for (int y = 0; y < h; ++y) {
            unsigned char* row = &coverage[static_cast<size_t>(y) * static_cast<size_t>(w)];
            for (int x = w - 1; x > 0; --x) row[x] = std::max({row[x], row[x - 1], x > 1 ? row[x - 2] : row[x - 1]});
        }
    }
    std::vector<uint8_t> rgba(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        const unsigned a = coverage[i];
        // Premultiplied, as the renderer blends the game's pictures.
        rgba[i * 4 + 0] = static_cast<uint8_t>(colour.r * a / 255);
        rgba[i * 4 + 1] = static_cast<uint8_t>(colour.g * a / 255);
        rgba[i * 4 + 2] = static_cast<uint8_t>(colour.b * a / 255);
        rgba[i * 4 + 3] = static_cast<uint8_t>(a);
    }
    kit::Texture2D* texture = kit::Texture2D::createWithPixels(rgba.data(), w, h, true);
    if (!texture) return kit::Sprite::create();
    kit::Sprite* sprite = kit::Sprite::createWithTexture(texture);
    return sprite ? sprite : kit::Sprite::create();
}

kit::LayerColor* box(kit::Node* parent, kit::Color4B fill, float x, float y, float w, float h, int z = 0) {
    kit::LayerColor* b = kit::LayerColor::create(fill, w, h);
    b->setPosition(kit::Vec2(x, y));
    parent->addChild(b, z);
    return b;
}

// Text centred at (x, y) in parent.
kit::Sprite* text(kit::Node* parent, const std::string& s, float size, float maxWidth, kit::Color3B colour, float x,
                  float y) {
    kit::Sprite* label = textSprite(s, size, maxWidth, colour);
    label->setPosition(kit::Vec2(x, y));
    parent->addChild(label, 1);
    return label;
}

}  // namespace

std::vector<std::string> hostTextLines(const std::string& text, float size, float maxWidth) {
    const Font& font = fontOfLanguage();
    if (!font.ok || text.empty()) return {};
    const float scale = stbtt_ScaleForPixelHeight(&font.info, size * kPixelsPerPoint);
    std::vector<std::string> lines;
    for (const auto& line : wrap(font, scale, codepoints(text), maxWidth * kPixelsPerPoint)) lines.push_back(utf8(line));
    return lines;
}

HostOverlay* HostOverlay::create(const kit::Size& screen, Answer answer, CloseAd closeAd) {
    return create(screen, HostLayout(), std::move(answer), std::move(closeAd));
}

HostOverlay* HostOverlay::create(const kit::Size& screen, const HostLayout& layout, Answer answer, CloseAd closeAd) {
    auto* overlay = new HostOverlay();
    overlay->answer_ = std::move(answer);
    overlay->closeAd_ = std::move(closeAd);
    if (overlay->build(screen, layout)) {
        overlay->autorelease();
        return overlay;
    }
    overlay->release();
    return nullptr;
}

bool HostOverlay::build(const kit::Size& screen, const HostLayout& layout) {
    if (!kit::Layer::init()) return false;
    screen_ = screen;
    layout_ = layout;
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

kit::Node* HostOverlay::freshPart(kit::Node*& slot, int z) {
    if (slot) slot->removeFromParentAndCleanup(true);
    slot = kit::Node::create();
    addChild(slot, z);
    return slot;
}

void HostOverlay::show(const HostScreen& screen) {
    showBanners(screen);
    showToast(screen);
    showAd(screen);
    showDialog(screen);
}

void HostOverlay::showBanners(const HostScreen& screen) {
    const std::string key = std::string(screen.banner ? "b" : "") + (screen.myBanner ? "m" : "") +
                            (screen.resultBanner ? "r" : "") + std::to_string(screen.safeArea.bottom);
    if (key == bannersKey_) return;
    bannersKey_ = key;
    kit::Node* part = freshPart(banners_, 1);
    bannerRects_.clear();
    const float h = layout_.banner;
    const float k = h / kBannerHeight;  // the strip's texts scale with it
    float y = screen.safeArea.bottom;
    auto strip = [&](HostText label, kit::Color4B fill, kit::Color3B ink, bool adMark) {
        box(part, kit::Color4B(0, 0, 0, 90), 0.f, y + h - k, screen_.width, k);
        box(part, fill, 0.f, y, screen_.width, h - k);
        if (adMark) {
            box(part, kit::Color4B(250, 200, 40, 255), 6.f * k, y + h - 17.f * k, 22.f * k, 12.f * k, 1);
            text(part, "AD", 9.f * k, 22.f * k, kit::Color3B(40, 40, 40), 17.f * k, y + h - 11.f * k);
        }
        text(part, hostText(label), kBannerTextSize * k, screen_.width - 70.f * k, ink, screen_.width / 2.f, y + h / 2.f);
        bannerRects_.push_back(kit::Rect(0.f, y, screen_.width, h));
        y += h;
    };
    const auto adBanner = [&] { strip(HostText::Banner, kit::Color4B(236, 238, 242, 255), kit::Color3B(60, 64, 80), true); };
    const auto ownBanner = [&] { strip(HostText::MyBanner, kit::Color4B(255, 170, 70, 255), kit::Color3B(90, 40, 0), false); };
    const auto resultBanner = [&] {
        strip(HostText::ResultBanner, kit::Color4B(60, 110, 200, 255), kit::Color3B(255, 255, 255), true);
    };
    if (layout_.strip > 0.f) {
        // The ad view's slot under the game's view (its top at the game's bottom edge, the bottom
        // inset under it): one ad view, showing the newest kind the game asked for.
        box(part, kit::Color4B(24, 24, 28, 255), 0.f, -layout_.strip, screen_.width, layout_.strip);
        y = -h;
        if (screen.resultBanner) resultBanner();
        else if (screen.banner) adBanner();
        else if (screen.myBanner) ownBanner();
        return;
    }
    // Over the game, from the bottom of the safe area up: the bottom banner (or the host's own,
    // where a phone puts it when no ad banner is up), then the result banner above it. The two
    // bottom banners share one slot (the ad banner stays up when a run goes back to the title).
    if (screen.banner) adBanner();
    if (screen.myBanner && !screen.banner) ownBanner();
    if (screen.resultBanner) resultBanner();
}

void HostOverlay::showToast(const HostScreen& screen) {
    if (screen.toast == toastKey_) return;
    toastKey_ = screen.toast;
    kit::Node* part = freshPart(toast_, 2);
    if (screen.toast.empty()) return;
    kit::Sprite* label = textSprite(screen.toast, kToastSize, screen_.width - 80.f, kit::Color3B(255, 255, 255));
    const kit::Size size = label->getContentSize();
    // Where a phone's toast sits: low on the screen, above the banners.
    const float y = screen.safeArea.bottom + 2.f * kBannerHeight + 24.f;
    box(part, kit::Color4B(30, 30, 30, 215), (screen_.width - size.width) / 2.f - 14.f, y - size.height / 2.f - 8.f,
        size.width + 28.f, size.height + 16.f);
    label->setPosition(kit::Vec2(screen_.width / 2.f, y));
    part->addChild(label, 1);
}

void HostOverlay::showAd(const HostScreen& screen) {
    const bool up = screen.ad.kind != AdCard::Kind::None;
    const int seconds = up ? static_cast<int>(std::ceil(screen.ad.secondsLeft - 1e-6)) : 0;
    const std::string key = up ? std::to_string(static_cast<int>(screen.ad.kind)) + ":" + std::to_string(seconds) : "";
    if (key == adKey_) return;
    adKey_ = key;
    adShown_ = up;
    closeRect_ = kit::Rect();
    kit::Node* part = freshPart(ad_, 3);
    if (!up) return;
    const bool video = screen.ad.kind == AdCard::Kind::Video;
    const float w = screen_.width, h = screen_.height;
    const float top = h - screen.safeArea.top;
    box(part, video ? kit::Color4B(18, 20, 32, 255) : kit::Color4B(24, 40, 70, 255), 0.f, -layout_.strip, w,
        h + layout_.strip);
    // The advertiser's picture: a lighter field in the middle.
    const float fieldH = std::min(h * 0.42f, 260.f);
    const float fieldY = (h - fieldH) / 2.f;
    box(part, video ? kit::Color4B(52, 58, 90, 255) : kit::Color4B(70, 120, 190, 255), 16.f, fieldY, w - 32.f, fieldH);
    text(part, hostText(video ? HostText::Video : HostText::Interstitial), kAdTitleSize, w - 48.f,
         kit::Color3B(255, 255, 255), w / 2.f, fieldY + fieldH - 34.f);
    text(part, secondsLeftText(seconds), kCountdownSize, w - 48.f, kit::Color3B(255, 230, 120), w / 2.f,
         fieldY + fieldH / 2.f);
    if (video) {
        text(part, hostText(HostText::VideoWhat), kMessageSize, w - 56.f, kit::Color3B(220, 224, 240), w / 2.f,
             fieldY + 30.f);
    }
    // The countdown as a bar too: what is left of the ad's time.
    const float barW = w - 32.f;
    box(part, kit::Color4B(255, 255, 255, 60), 16.f, fieldY - 14.f, barW, 6.f);
    const double total = std::max(screen.ad.totalSeconds, 1e-6);
    box(part, kit::Color4B(255, 230, 120, 255), 16.f, fieldY - 14.f,
        barW * static_cast<float>(std::min(1.0, seconds / total)), 6.f, 1);
    // The close button, top right inside the safe area.
    const float cx = w - kCloseWidth - 10.f, cy = top - kCloseHeight - 10.f;
    box(part, kit::Color4B(255, 255, 255, 235), cx, cy, kCloseWidth, kCloseHeight);
    text(part, hostText(HostText::Close) + " \u00d7", kButtonSize, kCloseWidth - 6.f, kit::Color3B(30, 34, 50),
         cx + kCloseWidth / 2.f, cy + kCloseHeight / 2.f);
    closeRect_ = kit::Rect(cx, cy, kCloseWidth, kCloseHeight);
}

void HostOverlay::showDialog(const HostScreen& screen) {
    const std::string key = screen.hasDialog ? std::to_string(screen.dialog.id) : "";
    if (key == dialogKey_) return;
    dialogKey_ = key;
    dialogId_ = screen.hasDialog ? screen.dialog.id : 0;
    yesRect_ = noRect_ = kit::Rect();
    kit::Node* part = freshPart(dialog_, 4);
    if (!screen.hasDialog) return;
    const DialogRequest& dialog = screen.dialog;
    hasYes_ = !dialog.yes.empty();

    box(part, kit::Color4B(0, 0, 0, 140), 0.f, -layout_.strip, screen_.width, screen_.height + layout_.strip);
    const kit::Color3B ink(40, 48, 72);
    const float inner = kPanelWidth - 2 * kPadding;
    kit::Sprite* title = textSprite(dialog.title, kTitleSize, inner, ink);
    kit::Sprite* message = textSprite(dialog.message, kMessageSize, inner, ink);
    const float titleH = dialog.title.empty() ? 0.f : title->getContentSize().height + kGap;
    const float messageH = message->getContentSize().height;
    const float panelH = kPadding + titleH + messageH + kGap + kButtonHeight + kPadding;
    const kit::Vec2 origin((screen_.width - kPanelWidth) / 2.f, (screen_.height - panelH) / 2.f);
    kit::LayerColor* panel = box(part, kit::Color4B(250, 250, 252, 255), origin.x, origin.y, kPanelWidth, panelH, 1);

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
    const float buttonW = hasYes_ ? (inner - kGap) / 2.f : inner;
    auto button = [&](const std::string& label, float x, kit::Color4B fill) {
        kit::LayerColor* b = box(panel, fill, x, kPadding, buttonW, kButtonHeight, 1);
        text(b, label, kButtonSize, buttonW - 8.f, kit::Color3B(255, 255, 255), buttonW / 2.f, kButtonHeight / 2.f);
        return kit::Rect(origin.x + x, origin.y + kPadding, buttonW, kButtonHeight);
    };
    noRect_ = button(dialog.no.empty() ? hostText(HostText::Ok) : dialog.no, kPadding, kit::Color4B(120, 128, 150, 255));
    if (hasYes_) yesRect_ = button(dialog.yes, kPadding + buttonW + kGap, kit::Color4B(40, 120, 220, 255));
}

bool HostOverlay::onTouchBegan(kit::Touch*) {
    return isModal();  // modal while an ad or a dialog is up: nothing below reacts
}

void HostOverlay::onTouchEnded(kit::Touch* touch) {
    const kit::Vec2 at = convertToNodeSpace(touch->getLocation());
    if (dialogId_ != 0) {
        // A dialog sits over an ad: it answers first.
        if (hasYes_ && yesRect_.containsPoint(at)) {
            if (answer_) answer_(dialogId_, true);
        } else if (noRect_.containsPoint(at)) {
            if (answer_) answer_(dialogId_, false);
        }
        return;
    }
    if (adShown_ && closeRect_.containsPoint(at) && closeAd_) closeAd_();
}

}  // namespace skyhop
